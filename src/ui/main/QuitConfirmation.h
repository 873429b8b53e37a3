#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class ConfirmationSheet;
class QWidget;
class TranscriptionState;

// A quit the user asks for from a menu (the tray's, the window's) or with Ctrl+Q. It quits at once,
// unless a dictation waits in memory for room on the disk: then the store is tried once more (room may
// have been made since the last try), and when it still cannot take the dictation, the app's sheet says
// what quitting now would do and offers to keep running (the save goes on being tried) or to quit
// anyway. Should the dictation be stored while the sheet is open, the sheet closes and the quit goes
// ahead. A quit the session asks for (TERM) never comes here: it ends Quelvox at once.
class QuitConfirmation : public QObject {
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("A Dictation Is Not Saved Yet");
    static inline const QString kKeepRunning = QStringLiteral("Keep Quelvox Running");
    static inline const QString kQuitAnyway = QStringLiteral("Quit Anyway");
    // What the sheet says: why the dictation is not saved (a full disk, or the store refusing it) and what
    // becomes of it either way.
    static QString message(bool diskFull);

    // `quit` ends the app.
    QuitConfirmation(TranscriptionState& state, std::function<void()> quit, QObject* parent = nullptr);
    ~QuitConfirmation() override;

    // Quits, or asks first (the sheet window-modal over `window` when one is given and shown, else on its
    // own). A request while the sheet is open brings it forward.
    void request(QWidget* window);
    // The open sheet, or null.
    ConfirmationSheet* sheet() const;

private:
    TranscriptionState& m_state;
    std::function<void()> m_quit;
    QPointer<ConfirmationSheet> m_sheet;
};
