#pragma once

#include <QString>

// A file opened only when its name stands for a plain file. Folders the app reads from can hold
// anything a user or another program put there: opening a named pipe blocks until someone writes to
// it, a device reads for ever, and a file with a second name elsewhere (a hard link) or a symbolic link
// lets a write reach a file outside the folder. The name is looked at first, then the file is opened
// without blocking and without following a link at its last step, and looked at again through the
// open descriptor, so that nothing swapped in between gets through.
class RegularFile {
public:
    enum class Links {
        followed,  // a symbolic link is followed, and a file with several names is fine (for reading)
        refused,   // only a file with this one name and no link on the way: for files the app writes
    };
    enum class Problem {
        none,
        missing,         // nothing by that name, or it cannot be looked at
        notRegular,      // a folder, a pipe, a socket or a device
        symbolicLink,    // a link, where links are refused
        severalNames,    // a hard link: the same file has another name, maybe outside the folder
        openFailed,      // the system refused to open it (see error())
    };

    // Looks without opening.
    static Problem check(const QString& path, Links links);
    // Opens with `flags` (O_RDONLY or O_RDWR, with O_CLOEXEC added) once the checks pass.
    static RegularFile open(const QString& path, int flags, Links links);

    RegularFile() = default;
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    Problem problem() const { return m_problem; }
    // errno of a failed open or look, else 0.
    int error() const { return m_error; }
    // Something stands at the name but is not the file asked for (as opposed to nothing there, or a
    // file the system would not open).
    bool isSomethingElse() const {
        return m_problem == Problem::notRegular || m_problem == Problem::symbolicLink ||
               m_problem == Problem::severalNames;
    }

    // For logs: "not a regular file" and the like.
    static QString describe(Problem problem);

private:
    RegularFile(int fd, Problem problem, int error) : m_fd(fd), m_problem(problem), m_error(error) {}

    int m_fd = -1;
    Problem m_problem = Problem::missing;
    int m_error = 0;
};
