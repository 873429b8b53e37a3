#pragma once

#include <QList>
#include <QWidget>

class ExamplePill;
class QPushButton;

// What the Replacements tab shows while no rule but voice shortcuts is stored: a large book, what the
// dictionary is for, three example rules, and "Add First Replacement", centred in all the room it has.
class DictionaryEmptyState : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 16;
    static constexpr int kSymbolPixels = 56;
    static constexpr int kPillSpacing = 8;
    static constexpr int kPillsExtraTop = 4;
    static constexpr int kButtonExtraTop = 8;

    explicit DictionaryEmptyState(QWidget* parent = nullptr);

    QPushButton* addFirstButton() const { return m_addFirst; }
    const QList<ExamplePill*>& pills() const { return m_pills; }

Q_SIGNALS:
    void addClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QList<ExamplePill*> m_pills;
    QPushButton* m_addFirst;
};
