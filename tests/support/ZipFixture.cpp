#include "support/ZipFixture.h"

#include <QFile>

#include <minizip/zip.h>
#include <sys/stat.h>

namespace ZipFixture {

QByteArray write(const QString& path, const QList<Entry>& entries) {
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        return {};
    }
    for (const Entry& entry : entries) {
        zip_fileinfo info{};
        const bool folder = entry.name.endsWith('/');
        const unsigned long type = entry.isLink ? S_IFLNK : folder ? S_IFDIR : S_IFREG;
        const unsigned long permissions = entry.mode != 0 ? entry.mode : (entry.isLink || folder) ? 0755 : 0644;
        info.external_fa = (type | permissions) << 16;
        constexpr unsigned long kMadeByUnix = 3ul << 8 | 20;
        zipOpenNewFileInZip4_64(zip, entry.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                kMadeByUnix, 0, 0);
        zipWriteInFileInZip(zip, entry.data.constData(), static_cast<unsigned>(entry.data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace ZipFixture
