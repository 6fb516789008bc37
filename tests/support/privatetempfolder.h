#pragma once
// Points the private temporary folder (AppPaths::privateTempDir, inside
// TMPDIR) at a fresh folder of this test while it lives, so that what a case
// counts or finds there is its own, never what other processes (or an
// earlier crash) left in the machine's folder. GUI thread.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

class PrivateTempFolder {
public:
    PrivateTempFolder()
        : old_(qgetenv("TMPDIR"))
        , hadOld_(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(dir_.path()));
    }
    ~PrivateTempFolder()
    {
        if (hadOld_)
            qputenv("TMPDIR", old_);
        else
            qunsetenv("TMPDIR");
    }
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

private:
    QTemporaryDir dir_;
    QByteArray old_;
    bool hadOld_;
};
