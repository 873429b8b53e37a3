#pragma once

#include <QHash>
#include <QJsonObject>
#include <QWidget>

class QLineEdit;
class QSocketNotifier;
class QTextEdit;

// A small application for the insertion tests to type and paste into: an editor, a line and a password
// field, driven over standard input one command a line, answering each on standard output as one line
// of JSON. It stands for "some other program" the user dictates into: Quelvox sees it through X11,
// the clipboard and AT-SPI only.
//
// Commands (field = editor | line | password):
//   focus FIELD                 window active, the field focused
//   set FIELD JSON-STRING       replace the field's text (cursor at the end)
//   cursor FIELD N              caret at UTF-16 offset N
//   select FIELD START END      select a UTF-16 range
//   print                       {"editor": ..., "line": ..., "password": ..., "focus": FIELD,
//                                "changedNs": when a field's text last changed, on the steady clock
//                                (CLOCK_MONOTONIC, the same in every process), 0 before any change}
//   own-clipboard JSON          own CLIPBOARD with {"text", "html", "png" (base64)}, any of them
//   window                      {"window": X11 id, "pid": process id}
//   quit
// Options: --slow-paste MS (a paste reads the clipboard MS late), --terminal (only Ctrl+Shift+V pastes,
// as in terminal emulators; a bare Ctrl+V is counted, not pasted).
class QvTargetWindow : public QWidget {
    Q_OBJECT

public:
    struct Options {
        int slowPasteMs = 0;
        bool terminal = false;
    };

    explicit QvTargetWindow(Options options);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readCommands();
    void handle(const QString& line);
    void reply(const QJsonObject& object);
    QWidget* field(const QString& name) const;
    QString fieldText(const QString& name) const;

    Options m_options;
    QTextEdit* m_editor = nullptr;
    QLineEdit* m_line = nullptr;
    QLineEdit* m_password = nullptr;
    QHash<QString, QWidget*> m_fields;
    QSocketNotifier* m_stdin = nullptr;
    QByteArray m_pending;
    int m_plainCtrlV = 0;
    int m_pastes = 0;
    qint64 m_changedNs = 0;
};
