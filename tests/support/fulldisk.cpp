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
#ifdef __linux__
    if (mayMount()) {
        const QByteArray target = QFile::encodeName(dir_.path());
        mounted_ = ::mount("tmpfs", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8m,mode=0700") == 0;
        valid_ = mounted_; // where it may mount, a failed mount is a failure, not a quiet fallback
    }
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
#ifdef __linux__
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
#endif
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
