#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QHBoxLayout;
class QPushButton;
class SymbolView;
class TextLabel;

// The app's own alert, for every question before something that cannot be undone and every notice the user
// must acknowledge: a state symbol beside a bold title and the message, both wrapping to their full height at
// any desktop font, over a row of buttons. A confirmation puts "Cancel" (or its own safe choice) on the
// leading side, where Return and Escape both land, and the destructive action on the trailing side with its
// word in red; a notice has one "OK" on the trailing side. The default button is drawn as the default
// (filled with the accent), so a user sees what Return does. Opens window-modal over `parent`.
class ConfirmationSheet : public QDialog {
    Q_OBJECT

public:
    // A question whose trailing button, `destructiveButton`, does what cannot be undone; the safe leading
    // one says `cancelButton` ("Cancel" when empty).
    static ConfirmationSheet* confirmation(QWidget* parent, const QString& title, const QString& message,
                                           const QString& destructiveButton, const QString& cancelButton = {});
    // An outcome to acknowledge with "OK"; `title` may be empty, the message then standing alone.
    static ConfirmationSheet* notice(QWidget* parent, const QString& title, const QString& message);
    // The same for an outcome that went wrong and needs the user's eye (a damaged file kept aside): the
    // warning symbol in place of the note's, and `button` ("OK" unless the only way on is another).
    static ConfirmationSheet* warning(QWidget* parent, const QString& title, const QString& message,
                                      const QString& button = QStringLiteral("OK"));

    QString title() const;
    QString message() const;
    // Puts new words in the open sheet (a second outcome of the same kind, shown where the first was).
    void setMessage(const QString& message);
    // A plain button on the leading side that acts without closing the sheet, for a notice's way to see more
    // (a kept-aside file in the file manager). The caller connects its click.
    QPushButton* addLeadingButton(const QString& text);
    // A plain button just before the trailing one, for a second answer to a notice that asks something of
    // the user ("Quit Quelvox" beside OK). The caller connects its click.
    QPushButton* addTrailingButton(const QString& text);
    // The buttons from the leading to the trailing side.
    QList<QPushButton*> buttons() const { return m_buttons; }
    // The button showing `text`, or null.
    QPushButton* button(const QString& text) const;
    // "Cancel" of a confirmation (null in a notice), and the trailing button that acts.
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* actionButton() const { return m_action; }
    QPushButton* defaultButton() const;
    // Whether the destructive button (or a notice's OK) closed the sheet.
    bool wasConfirmed() const { return m_confirmed; }

    // Asks and waits: true when the user chose the destructive button.
    static bool ask(QWidget* parent, const QString& title, const QString& message, const QString& destructiveButton);

Q_SIGNALS:
    // The destructive button (or a notice's OK) was chosen.
    void confirmed();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Kind { confirmation, notice, warning };
    ConfirmationSheet(Kind kind, QWidget* parent, const QString& title, const QString& message,
                      const QString& actionText, const QString& cancelText = {});
    void restyle();
    void fitHeight();

    Kind m_kind;
    SymbolView* m_symbol;
    TextLabel* m_title;
    TextLabel* m_message;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_action;
    QList<QPushButton*> m_buttons;
    QHBoxLayout* m_buttonRow;
    bool m_confirmed = false;
};
