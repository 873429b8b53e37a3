#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Drives a qv-gtk-field process (tests/support/qv-gtk-field): a GTK 3 window with one text field, the
// GTK program of the insertion tests. Each call sends one command and waits for its answer.
class GtkField {
public:
    struct Options {
        // Its environment (GDK_BACKEND decides X11 or Wayland), what runs it as another user, and a copy
        // of the program that user may run; empty: the session's own, as we are, the build's program.
        QProcessEnvironment environment;
        QStringList wrapper;
        QString program;
    };

    explicit GtkField(const Options& options);
    ~GtkField();
    GtkField(const GtkField&) = delete;
    GtkField& operator=(const GtkField&) = delete;

    // Whether its window came up.
    bool isRunning() const { return m_ready; }
    qint64 pid() const { return m_process.processId(); }

    QString text();
    void setText(const QString& text);
    // Whether its window has the keyboard focus, as GTK sees it.
    bool hasFocus();
    // Pastes the clipboard at the cursor, as the field's Ctrl+V binding does; the text arrives later.
    void paste();

    // The program's path, from the build.
    static QString program();

private:
    QByteArray command(const QByteArray& line);

    QProcess m_process;
    bool m_ready = false;
};
