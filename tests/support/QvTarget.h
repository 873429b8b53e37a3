#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Drives a qv-target process (tests/support/qv-target): the other application of the insertion tests,
// on the session's X display and accessibility bus. Each call sends one command and waits for its answer.
class QvTarget {
public:
    struct Options {
        QString windowClass = QStringLiteral("qv-target");
        int slowPasteMs = 0;
        bool terminal = false;
        QString desktopFile;       // announced as _KDE_NET_WM_DESKTOP_FILE
        QString gtkApplicationId;  // announced as _GTK_APPLICATION_ID
        QString iconColour;        // a window icon (_NET_WM_ICON) of one colour
        QByteArray display;        // another X display than the session's
        // Off: the target exposes its fields only when the session's accessibility switch is on.
        bool accessibilityAlwaysOn = true;
        // Another desktop than the test's own: its environment, Qt's platform plugin there ("wayland"),
        // what runs the program as that desktop's user, and a copy of the program that user may run.
        QProcessEnvironment environment;
        QString platform = QStringLiteral("xcb");
        QStringList wrapper;
        QString program;
    };

    QvTarget();
    explicit QvTarget(const Options& options);
    ~QvTarget();
    QvTarget(const QvTarget&) = delete;
    QvTarget& operator=(const QvTarget&) = delete;

    bool isRunning() const { return m_ready; }
    qint64 pid() const { return m_process.processId(); }
    unsigned long window();

    // Focuses the window and the field ("editor", "line", "password"), and waits until X11 agrees.
    bool focus(const QString& field);
    // Moves the focus to the field inside the program alone: on a desktop whose compositor decides which
    // window has the focus. True once the program says so.
    bool focusWithin(const QString& field);
    void setText(const QString& field, const QString& text);
    void setCursor(const QString& field, int utf16Offset);
    void select(const QString& field, int start, int end);
    QString text(const QString& field);
    QJsonObject print();
    // Owns CLIPBOARD with any of "text", "html" and "png" (raw bytes).
    void ownClipboard(const QString* text, const QString* html, const QByteArray* png);

    // The program's path, from the build.
    static QString program();

private:
    QJsonObject command(const QString& line);

    QProcess m_process;
    bool m_ready = false;
    unsigned long m_window = 0;
};
