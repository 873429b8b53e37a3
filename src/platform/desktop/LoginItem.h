#pragma once

#include <QString>

// Launch at login, as an XDG autostart entry ("com.quelvox.app.desktop" in $XDG_CONFIG_HOME/autostart)
// that starts this program with kAtLoginArgument, so that a start at login is told from the user's own.
// Desktops that follow the XDG autostart convention honour it.
class LoginItem {
public:
    // What the entry passes: the program starts in the tray, without showing or focusing its window.
    static inline const QString kAtLoginArgument = QStringLiteral("--autostart");

    struct Change {
        bool done = false;
        QString problem;  // what could not be done and why, in sentences for the user; empty when done
        explicit operator bool() const { return done; }
    };

    // `autostartFolder` and `program` default to the user's autostart folder and this executable.
    explicit LoginItem(QString autostartFolder = defaultAutostartFolder(), QString program = {});

    static QString defaultAutostartFolder();

    bool isEnabled() const;
    // Not done, with the reason, when the entry could not be written or removed.
    Change setEnabled(bool enabled);
    // Whose program an enabled entry starts after updateEntry().
    enum class Program {
        kept,     // whatever program it names
        adopted,  // this one, where it named another program of Quelvox
    };
    // An entry of an earlier copy, which started Quelvox as the user does, gains kAtLoginArgument. With
    // Program::adopted, an entry that starts another program of Quelvox (one named quelvox or quelvox-app,
    // by its full path: a build tree, a copy elsewhere, which may be deleted any day) starts this program
    // instead, with the same arguments; an entry that starts anything else (a script of the user's, a
    // program found through PATH) keeps it. Every other line stays as it was (the user may have edited
    // them). True when the entry was rewritten.
    bool updateEntry(Program program = Program::kept);

    QString entryPath() const;

    // The program as an Exec value: quoted and escaped as desktop entries require, so a path with
    // spaces or quotes starts exactly this program.
    static QString execValue(const QString& program);

private:
    QString m_folder;
    QString m_program;
};
