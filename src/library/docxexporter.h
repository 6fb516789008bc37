#pragma once
// Writes a title and a body as an Office Open XML word-processing document
// (.docx): our own minimal package ([Content_Types].xml, _rels/.rels,
// word/document.xml) zipped with libzip. One paragraph per line: the title in
// bold at 16 points, an empty paragraph, then the body at 12 points; no colour
// and no font family are set, so the reader's default font stands for the
// system font. Characters that XML 1.0 forbids are dropped. Any thread.

#include "fileops.h"

#include <QByteArray>
#include <QString>

namespace DocxExporter {

// The package's bytes; empty when it could not be built.
QByteArray package(const QString& title, const QString& body);

// The main part, word/document.xml.
QByteArray documentXml(const QString& title, const QString& body);

// Replaces the file at path atomically; on failure (with its reason) an
// existing file stays as it was and no partial file is left.
FileOps::Result write(const QString& title, const QString& body, const QString& path);

} // namespace DocxExporter
