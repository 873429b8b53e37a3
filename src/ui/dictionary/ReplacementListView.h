#pragma once

#include "ui/dictionary/ActionListView.h"
#include "ui/dictionary/ReplacementRowDelegate.h"

#include <QPersistentModelIndex>

class QVariantAnimation;
class ReplacementListModel;
class WordReplacement;

// The dictionary page's rule list over its model and painting delegate (the Replacements tab's rules, or
// the Shortcuts tab's voice shortcuts). A click on a row's switch, Edit
// or Delete asks for that action (the page carries it out); a click anywhere on a section's header asks
// to fold or unfold it, which the list then reveals or hides over 0.2 s with an ease-in-out curve.
//
// From the keyboard, the current rule answers to Space (its switch), Return (Edit) and Delete; a
// section's header to Space or Return (fold or unfold), Left (fold) and Right (unfold).
class ReplacementListView : public ActionListView {
    Q_OBJECT

public:
    // How long a section takes to fold or unfold.
    static constexpr int kRevealMilliseconds = 200;

    explicit ReplacementListView(QWidget* parent = nullptr, ReplacementRowDelegate::Presentation presentation =
                                                                ReplacementRowDelegate::Presentation::replacements);
    ~ReplacementListView() override;

    ReplacementListModel* listModel() const { return m_model; }
    ReplacementRowDelegate* rowDelegate() const { return m_delegate; }

    // Where the parts of a row are in the viewport, for clicks in tests; empty for other rows.
    ReplacementRowDelegate::RowGeometry rowGeometry(int row) const;
    // A section's header row in the viewport.
    QRect headerRect(const QString& sectionKey) const;

    // Reveals or hides the section's rows after its folding changed; at once while the list is hidden.
    void animateReveal(const QString& sectionKey);
    bool isAnimating() const;
    // Ends a running reveal, and the hover fades, at their ends.
    void finishAnimation();

    // How far the row's card has come towards its hovered look: 0 at rest, 1 hovered (the spring
    // passes 1 briefly). The pointer enters and leaves at once; the card follows with the card spring.
    qreal hoverProgress(const QModelIndex& index) const;

Q_SIGNALS:
    void toggleRequested(WordReplacement* rule);
    void editRequested(WordReplacement* rule);
    void deleteRequested(WordReplacement* rule);
    void sectionClicked(const QString& sectionKey);

protected:
    int controlAt(const QPoint& point, int& row) const override;
    void activate(int control, int row) override;
    int controlForKey(int key, int row) const override;
    bool takesFocus(int row) const override;
    QVariant rowIdentity(int row) const override;
    bool viewportEvent(QEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    // The hovered row and its card's shadow, which reaches past the row.
    void updateRowWithShadow(const QModelIndex& index);
    void setHovered(const QModelIndex& index);

    ReplacementListModel* m_model;
    ReplacementRowDelegate* m_delegate;
    QVariantAnimation* m_reveal;
    QString m_revealingKey;
    QPersistentModelIndex m_hovered;
    // The row the pointer left, fading back to rest, and both rows' progress.
    QPersistentModelIndex m_leaving;
    qreal m_hoveredProgress = 0.0;
    qreal m_leavingProgress = 0.0;
    QVariantAnimation* m_hoverIn;
    QVariantAnimation* m_hoverOut;
};
