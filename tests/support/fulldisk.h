#pragma once
// A folder on a disk that a test can fill and free again.
//
// Where the test may mount (root inside the private mount namespace that
// scripts/with-test-services gives), the folder is a small tmpfs of its own
// and fill() writes a filler file until the file system is full, so writes
// fail with "No space left on device" exactly as on a real full disk. Elsewhere
// the folder is a plain temporary folder and fill() lowers this process's
// file-size limit (SIGXFSZ ignored), so that every write past the first byte
// of a file fails with EFBIG. Either way free() undoes it.

#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool valid() const { return valid_; }
    QString path() const { return dir_.path(); }
    bool isRealFileSystem() const { return mounted_; } // a tmpfs, not a file-size limit
    // Whether this process may mount file systems of its own (root inside the
    // private mount namespace of the test script).
    static bool mayMount();
    // Mounts a tmpfs with these options on folder, where this process may mount;
    // false elsewhere or when the mount fails. unmount() undoes it.
    static bool mountTmpfs(const QString& folder, const char* options);
    static void unmount(const QString& folder);

    void fill();
    void free();

private:
    QTemporaryDir dir_;
    bool valid_ = false;
    bool mounted_ = false;
    bool limited_ = false;
    struct rlimit saved_ {};
    void (*savedHandler_)(int) = nullptr;
};
