#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace {
QMutex resourcesLock;
QString resourcesOverride;
bool resourcesOverridden = false;
} // namespace

namespace AppPaths {

QString appDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Parlenta");
}

QString resourcesDir()
{
    {
        QMutexLocker guard(&resourcesLock);
        if (resourcesOverridden)
            return resourcesOverride;
    }
    if (!QCoreApplication::instance())
        return {};
    const QString dir = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/parlenta"));
    return QFileInfo(dir).isDir() ? dir : QString();
}

void setResourcesDirForTesting(const QString& dir)
{
    QMutexLocker guard(&resourcesLock);
    resourcesOverride = dir;
    resourcesOverridden = true;
}

void resetResourcesDirForTesting()
{
    QMutexLocker guard(&resourcesLock);
    resourcesOverride.clear();
    resourcesOverridden = false;
}

QString privateTempDir()
{
    const QString dir = QDir::tempPath() + QStringLiteral("/parlenta-%1").arg(::getuid());
    const QByteArray path = QFile::encodeName(dir);
    ::mkdir(path.constData(), 0700);
    struct stat info {};
    // Refuse a folder that is a link, not ours, or open to others: fall back to
    // a fresh private folder.
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 0077) != 0) {
        static const QString fallback = [] {
            QString name
                = QDir::tempPath() + QStringLiteral("/parlenta-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
            ::mkdir(QFile::encodeName(name).constData(), 0700);
            return name;
        }();
        return fallback;
    }
    return dir;
}

QString newTempFile(const QString& prefix, const QString& extension)
{
    return privateTempDir() + u'/' + prefix + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.' + extension;
}

} // namespace AppPaths
