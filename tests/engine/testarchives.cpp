#include "testarchives.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

QByteArray makeZip(const QList<ZipMember>& members)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("a.zip")));
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return {};
    for (const ZipMember& member : members) {
        zip_int64_t index = -1;
        if (member.kind == ZipMember::Folder) {
            index = zip_dir_add(archive, member.name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip keeps the source until zip_close, so the bytes are copied.
            void* bytes = std::malloc(size_t(qMax<qsizetype>(member.content.size(), 1)));
            std::memcpy(bytes, member.content.constData(), size_t(member.content.size()));
            zip_source_t* source = zip_source_buffer(archive, bytes, zip_uint64_t(member.content.size()), 1);
            index = zip_file_add(archive, member.name.constData(), source, ZIP_FL_ENC_UTF_8);
            if (index >= 0)
                zip_set_file_compression(archive, zip_uint64_t(index), member.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                         0);
        }
        if (index < 0) {
            zip_discard(archive);
            return {};
        }
        const mode_t mode = member.kind == ZipMember::Link ? (S_IFLNK | 0777)
            : member.kind == ZipMember::Folder             ? (S_IFDIR | 0755)
                                                        : (S_IFREG | 0644);
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(mode) << 16);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    QFile file(dir.filePath(QStringLiteral("a.zip")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

