#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class SymbolView;
class TextLabel;

// The orange note under a trigger field when a trigger starts with a common word ("my", "the", "it"…),
// suggesting the same trigger with "insert " in front. It only warns: it never stops a save.
class CommonPhraseWarning : public QWidget {
    Q_OBJECT

public:
    // The add sheet suggests "a more specific trigger like …", the edit sheet just "…".
    enum class Wording { add, edit };

    explicit CommonPhraseWarning(Wording wording, QWidget* parent = nullptr);

    // The warning for the first risky trigger among `triggers`, or none (and the note hides).
    void check(const QStringList& triggers);
    QString text() const;

    static QString text(const QString& variant, Wording wording);

protected:
    void changeEvent(QEvent* event) override;

private:
    void recolour();

    Wording m_wording;
    SymbolView* m_symbol;
    TextLabel* m_label;
};
