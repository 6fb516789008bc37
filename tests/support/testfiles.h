#pragma once
// Looking at files in tests.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The file's bytes; empty when it cannot be read.
QByteArray readAll(const QString& path);

// Every entry directly inside folder, hidden ones included, sorted by name.
QStringList folderEntries(const QString& folder);
