#pragma once
// Zip archives written at test time with libzip, member by member, so that
// links and unsafe names can be served.

#include <QByteArray>
#include <QList>

struct ZipMember {
    enum Kind { File, Folder, Link };
    QByteArray name;
    QByteArray content; // a link's target
    Kind kind = File;
    bool deflated = false; // a file's data compressed instead of stored
};

// The archive's bytes. Files are stored uncompressed unless deflated is set,
// so that a test can find and damage their data.
QByteArray makeZip(const QList<ZipMember>& members);
