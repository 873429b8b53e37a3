#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Zip archives as a Unix zip tool writes them, modes and all, for tests of code that unpacks them.
namespace ZipFixture {

struct Entry {
    QByteArray name;  // a name ending in "/" is a folder
    QByteArray data;  // a link's target
    bool isLink = false;
    unsigned mode = 0;  // permission bits; 0 takes 0644 for files and 0755 for folders and links
};

// Writes the archive to `path` and returns its bytes.
QByteArray write(const QString& path, const QList<Entry>& entries);

}  // namespace ZipFixture
