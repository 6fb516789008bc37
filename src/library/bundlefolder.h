#pragma once
// The names inside the library root: a bundle folder's name, made from the
// creation time and the display name, and the name of the audio copy inside
// it. Names only; BundleStore makes the folders. Pure functions; any thread.

#include <QDateTime>
#include <QString>

namespace BundleFolder {

// The folder name for a display name and creation time:
// "yyyy-MM-dd_HH-mm-ss" in local time, "_", the cleaned name (the display
// name without its extension, each character that is not allowed or not wise
// in a file name, and every control and format character, replaced by "-",
// cut to 60 characters, trimmed of blanks; "Parlenta" when nothing is left).
QString folderName(const QString& displayName, const QDateTime& createdAt);

// folderName(), cut further at a character where it would pass the file system's
// 255 bytes, with room left for a "-N" of numberedName.
QString fittingName(const QString& displayName, const QDateTime& createdAt);

// The candidates for a taken name: the name itself for 1, then "name-2",
// "name-3", ...
QString numberedName(const QString& name, int number);

// The audio copy's name for a source: "audio.<the source's extension>",
// "audio.m4a" without one (a leading period opens a name, not an extension).
QString audioFileName(const QString& source);

} // namespace BundleFolder
