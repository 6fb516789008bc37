#pragma once
// Where Parlenta keeps its files. Pure functions of the environment; callable
// from any thread.

#include <QString>

namespace AppPaths {

// "<GenericDataLocation>/Parlenta" (on Linux ~/.local/share/Parlenta).
QString appDataDir();

// The bundled resources folder: "../share/parlenta" beside the program, which
// holds both for an installed program and one run from the build tree. Empty
// when there is none. Tests may point it elsewhere, and back.
QString resourcesDir();
void setResourcesDirForTesting(const QString& dir);
void resetResourcesDirForTesting();

// A private folder (mode 0700) for this user inside the system temporary folder,
// made on first use. Temporary recordings, WAV files and downloads go here.
QString privateTempDir();

// A fresh path in the private temporary folder: prefix, a new UUID, extension
// (without its dot), for example "chunk-<uuid>.wav".
QString newTempFile(const QString& prefix, const QString& extension);

} // namespace AppPaths
