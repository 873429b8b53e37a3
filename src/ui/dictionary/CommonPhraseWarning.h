#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class SymbolView;
class TextLabel;

// The orange note under a trigger field when a trigger is a phrase of everyday speech that starts with a
// common word ("my email", "the plan", "it"). For a voice shortcut it suggests the same keyword with
// "insert " in front, the shortcuts' own way of not firing mid-sentence; for a word replacement, whose
// original is what the recogniser mishears, a more specific original. It only warns: it never stops a save.
// A keyword that begins with "my " raises no warning: it is the form the Shortcuts tab's own example
// teaches ("my email"), and Quelvox puts "insert " in front of such a keyword itself when it next starts.
// The note says so instead, in the secondary colour, so that the keyword the list will show is no surprise.
class CommonPhraseWarning : public QWidget {
    Q_OBJECT

public:
    // What the trigger belongs to: a word replacement or a voice shortcut.
    enum class Wording { replacement, shortcut };

    explicit CommonPhraseWarning(Wording wording, QWidget* parent = nullptr);

    // The warning for the first risky trigger among `triggers`, or none (and the note hides).
    void check(const QStringList& triggers);
    // A sheet that edits rules of either kind says which one it has.
    void setWording(Wording wording);
    // The warning as shown; empty while none or while the note shows.
    QString text() const;
    // The note on a keyword Quelvox will put "insert " in front of; empty while none shows.
    QString noteText() const;
    static QString noteText(const QString& keyword);

    static QString text(const QString& variant, Wording wording);
    // The trigger among `triggers` the note warns of, or none: the check the sheets and the lists share.
    static std::optional<QString> riskyTrigger(const QStringList& triggers, Wording wording);

protected:
    void changeEvent(QEvent* event) override;

private:
    void recolour();

    Wording m_wording;
    bool m_isNote = false;
    SymbolView* m_symbol;
    TextLabel* m_label;
};
