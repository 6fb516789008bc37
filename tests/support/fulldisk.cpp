#include "fulldisk.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/mount.h>
#endif

namespace {

const char* kFiller = "/.filler";

} // namespace

FullDisk::FullDisk()
{
    if (!dir_.isValid())
        return;
    valid_ = true;
    if (mayMount()) {
        mounted_ = mountTmpfs(dir_.path(), "size=8m,mode=0700");
        valid_ = mounted_; // where it may mount, a failed mount is a failure, not a quiet fallback
    }
}

bool FullDisk::mountTmpfs(const QString& folder, const char* options)
{
#ifdef __linux__
    return mayMount()
        && ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options) == 0;
#else
    (void)folder;
    (void)options;
    return false;
#endif
}

void FullDisk::unmount(const QString& folder)
{
#ifdef __linux__
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
#else
    (void)folder;
#endif
}

bool FullDisk::mayMount()
{
#ifdef __linux__
    return ::geteuid() == 0 && qEnvironmentVariable("PARLENTA_IN_MOUNT_NAMESPACE") == u"1";
#else
    return false;
#endif
}

FullDisk::~FullDisk()
{
    free();
    if (mounted_)
        unmount(dir_.path());
}

void FullDisk::fill()
{
    if (mounted_) {
        const QByteArray filler = QFile::encodeName(dir_.path() + QString::fromLatin1(kFiller));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const QByteArray chunk(64 * 1024, 'f');
        for (qsizetype size = chunk.size(); size > 0; size /= 2) {
            while (::write(fd, chunk.constData(), static_cast<size_t>(size)) == size) {
            }
        }
        ::close(fd);
        return;
    }
    if (limited_)
        return;
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved_;
    limited.rlim_cur = 1;
    limited_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

void FullDisk::free()
{
    if (mounted_)
        ::unlink(QFile::encodeName(dir_.path() + QString::fromLatin1(kFiller)).constData());
    if (limited_) {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedHandler_);
        limited_ = false;
    }
}
