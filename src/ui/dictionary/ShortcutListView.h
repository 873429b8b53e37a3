#pragma once

#include "ui/dictionary/ActionListView.h"

class ReplacementListModel;
class WordReplacement;

// The voice-shortcut list over the shared rule model and the shortcut row delegate. A click on a row's
// trash button, or Delete on the current row, asks for its deletion.
class ShortcutListView : public ActionListView {
    Q_OBJECT

public:
    explicit ShortcutListView(QWidget* parent = nullptr);

    ReplacementListModel* listModel() const { return m_model; }
    // The delete button of a row in the viewport, for clicks in tests.
    QRect deleteRect(int row) const;

Q_SIGNALS:
    void deleteRequested(WordReplacement* rule);

protected:
    int controlAt(const QPoint& point, int& row) const override;
    void activate(int control, int row) override;
    int controlForKey(int key, int row) const override;
    QVariant rowIdentity(int row) const override;

private:
    ReplacementListModel* m_model;
};
