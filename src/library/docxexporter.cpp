#include "docxexporter.h"

#include "localized.h"
#include "styledparagraphs.h"

#include <QList>
#include <QXmlStreamWriter>

#include <zip.h>

#include <utility>

namespace {

const QString wordNamespace = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

constexpr int kTitleHalfPoints = 32; // 16 points
constexpr int kBodyHalfPoints = 24; // 12 points

// Keeps only characters XML 1.0 allows: tab, line feed, carriage return,
// U+0020..U+D7FF, U+E000..U+FFFD and well-formed surrogate pairs.
QString xmlSafe(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        const char16_t unit = character.unicode();
        if (character.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
            result.append(character);
            result.append(text.at(++index));
            continue;
        }
        const bool allowed = unit == u'\t' || unit == u'\n' || unit == u'\r' || (unit >= 0x20 && unit <= 0xD7FF)
            || (unit >= 0xE000 && unit <= 0xFFFD);
        if (allowed)
            result.append(character);
    }
    return result;
}

void writeRunProperties(QXmlStreamWriter& xml, bool title)
{
    const QString size = QString::number(title ? kTitleHalfPoints : kBodyHalfPoints);
    xml.writeStartElement(wordNamespace, QStringLiteral("rPr"));
    if (title) {
        xml.writeEmptyElement(wordNamespace, QStringLiteral("b"));
        xml.writeEmptyElement(wordNamespace, QStringLiteral("bCs"));
    }
    xml.writeEmptyElement(wordNamespace, QStringLiteral("sz"));
    xml.writeAttribute(wordNamespace, QStringLiteral("val"), size);
    xml.writeEmptyElement(wordNamespace, QStringLiteral("szCs"));
    xml.writeAttribute(wordNamespace, QStringLiteral("val"), size);
    xml.writeEndElement();
}

void writeText(QXmlStreamWriter& xml, const QString& text)
{
    if (text.isEmpty())
        return;
    xml.writeStartElement(wordNamespace, QStringLiteral("t"));
    xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    xml.writeCharacters(text);
    xml.writeEndElement();
}

void writeParagraph(QXmlStreamWriter& xml, const StyledParagraph& paragraph)
{
    xml.writeStartElement(wordNamespace, QStringLiteral("p"));
    // The paragraph mark carries the style too, so an empty line keeps its height.
    xml.writeStartElement(wordNamespace, QStringLiteral("pPr"));
    writeRunProperties(xml, paragraph.title);
    xml.writeEndElement();
    const QString text = xmlSafe(paragraph.text);
    if (!text.isEmpty()) {
        xml.writeStartElement(wordNamespace, QStringLiteral("r"));
        writeRunProperties(xml, paragraph.title);
        // Tabs and line separators are elements of their own inside the run.
        QString piece;
        for (const QChar character : text) {
            if (character == u'\t' || character == QChar::LineSeparator) {
                writeText(xml, piece);
                piece.clear();
                xml.writeEmptyElement(wordNamespace, character == u'\t' ? QStringLiteral("tab") : QStringLiteral("br"));
            } else {
                piece.append(character);
            }
        }
        writeText(xml, piece);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

const char contentTypes[]
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/word/document.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
      "</Types>";

const char packageRelationships[]
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"word/document.xml\"/>"
      "</Relationships>";

// The archive as bytes, built in memory.
QByteArray zipParts(const QList<std::pair<const char*, QByteArray>>& parts)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        zip_error_fini(&error);
        return {};
    }
    zip_source_keep(buffer); // still needed after zip_close to read the result
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    QByteArray result;
    bool ok = archive != nullptr;
    for (const auto& [name, data] : parts) {
        if (!ok)
            break;
        // The bytes stay alive in `parts` until zip_close has read them.
        zip_source_t* source = zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        if (!source || zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source)
                zip_source_free(source);
            ok = false;
        }
    }
    if (archive) {
        if (ok)
            ok = zip_close(archive) == 0;
        if (!ok)
            zip_discard(archive);
    }
    if (ok && zip_source_open(buffer) == 0) {
        if (zip_source_seek(buffer, 0, SEEK_END) == 0) {
            const zip_int64_t size = zip_source_tell(buffer);
            if (size > 0 && zip_source_seek(buffer, 0, SEEK_SET) == 0) {
                result.resize(static_cast<qsizetype>(size));
                if (zip_source_read(buffer, result.data(), static_cast<zip_uint64_t>(size)) != size)
                    result.clear();
            }
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return result;
}

} // namespace

namespace DocxExporter {

QByteArray documentXml(const QString& title, const QString& body)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeNamespace(wordNamespace, QStringLiteral("w"));
    xml.writeStartElement(wordNamespace, QStringLiteral("document"));
    xml.writeStartElement(wordNamespace, QStringLiteral("body"));
    QList<StyledParagraph> paragraphs = styledParagraphs(title, body);
    if (paragraphs.isEmpty())
        paragraphs.append({QString(), false}); // a document holds at least one paragraph
    for (const StyledParagraph& paragraph : paragraphs)
        writeParagraph(xml, paragraph);
    // A4 portrait with 48-point margins, as the PDF export (sizes in twentieths of a point).
    xml.writeStartElement(wordNamespace, QStringLiteral("sectPr"));
    xml.writeEmptyElement(wordNamespace, QStringLiteral("pgSz"));
    xml.writeAttribute(wordNamespace, QStringLiteral("w"), QStringLiteral("11906"));
    xml.writeAttribute(wordNamespace, QStringLiteral("h"), QStringLiteral("16838"));
    xml.writeEmptyElement(wordNamespace, QStringLiteral("pgMar"));
    for (const char16_t* side : {u"top", u"right", u"bottom", u"left"})
        xml.writeAttribute(wordNamespace, QString::fromUtf16(side), QStringLiteral("960"));
    for (const char16_t* side : {u"header", u"footer", u"gutter"})
        xml.writeAttribute(wordNamespace, QString::fromUtf16(side), QStringLiteral("0"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QByteArray package(const QString& title, const QString& body)
{
    const QByteArray document = documentXml(title, body);
    if (document.isEmpty())
        return {};
    return zipParts({{"[Content_Types].xml", QByteArray(contentTypes)},
                     {"_rels/.rels", QByteArray(packageRelationships)},
                     {"word/document.xml", document}});
}

FileOps::Result write(const QString& title, const QString& body, const QString& path)
{
    const QByteArray bytes = package(title, body);
    if (bytes.isEmpty())
        return FileOps::Result::failure(loc::tr("Das Word-Dokument konnte nicht erstellt werden."));
    return FileOps::writeAtomically(path, bytes, FileOps::LinkAtPath::WriteItsTarget);
}

} // namespace DocxExporter
