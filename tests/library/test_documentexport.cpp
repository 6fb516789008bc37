// PDF and DOCX files read back with poppler's tools, unzip and an XML reader,
// and the export operations behind a replaceable save dialog.
#include "docxexporter.h"
#include "exports.h"
#include "librarytestsupport.h"
#include "pdfexporter.h"

#include <QDir>
#include <QFileInfo>
#include <QRectF>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <unistd.h>

namespace {

struct PdfWord {
    int page = 0;
    QString text;
    QRectF box; // points, from the page's top left
};

// Every word of the PDF with its box, as pdftotext -bbox reports it.
QList<PdfWord> pdfWords(const QString& pdf)
{
    const QByteArray html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QList<PdfWord> words;
    QXmlStreamReader xml(html);
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"page") {
            ++page;
        } else if (xml.name() == u"word") {
            const auto number
                = [&xml](const char16_t* name) { return xml.attributes().value(QString::fromUtf16(name)).toDouble(); };
            PdfWord word;
            word.page = page;
            word.box = QRectF(QPointF(number(u"xMin"), number(u"yMin")), QPointF(number(u"xMax"), number(u"yMax")));
            word.text = xml.readElementText();
            words.append(word);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return words;
}

QString pdfText(const QString& pdf)
{
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
}

QString pdfInfo(const QString& pdf)
{
    return QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}));
}

QStringList nonEmptyLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\n\f]")))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    return lines;
}

struct DocxParagraph {
    QString text;
    bool bold = false;
    int halfPoints = 0; // of the last run, else of the paragraph mark
};

// The paragraphs of word/document.xml: text of its runs (tabs and breaks
// as characters), whether a run is bold and its size.
QList<DocxParagraph> docxParagraphs(const QByteArray& documentXml, QString* error)
{
    QList<DocxParagraph> paragraphs;
    QXmlStreamReader xml(documentXml);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        const auto value = [&xml] {
            return xml.attributes().value(
                QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main"), QStringLiteral("val"));
        };
        if (name == u"p") {
            paragraphs.append(DocxParagraph());
        } else if (paragraphs.isEmpty()) {
            continue;
        } else if (name == u"b") {
            paragraphs.last().bold = true;
        } else if (name == u"sz") {
            paragraphs.last().halfPoints = value().toInt();
        } else if (name == u"t") {
            paragraphs.last().text += xml.readElementText();
        } else if (name == u"tab") {
            paragraphs.last().text += u'\t';
        } else if (name == u"br") {
            paragraphs.last().text += u'\n';
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return paragraphs;
}

QByteArray unzipPart(const QString& docx, const QString& part)
{
    return runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), docx, part});
}

class FakeChooser : public SaveDestinationChooser {
public:
    explicit FakeChooser(std::optional<QString> answer)
        : answer_(std::move(answer))
    {
    }
    std::optional<QString> chooseSaveFile(const QString& defaultName, FileKind kind) override
    {
        askedName = defaultName;
        askedKind = kind;
        ++calls;
        return answer_;
    }
    QString askedName;
    std::optional<FileKind> askedKind;
    int calls = 0;

private:
    std::optional<QString> answer_;
};

using ExportTest = TempFolderTest;

} // namespace

TEST_F(ExportTest, PdfIsA4WithTitleAndBody)
{
    const QString pdf = path(QStringLiteral("a.pdf"));
    ASSERT_TRUE(PDFExporter::write(QStringLiteral("Gespräch & <Titel>"),
                                   QStringLiteral("Erste Zeile\nZweite Zeile ß\n\nNach leerer Zeile"), pdf)
                    .ok());

    const QString info = pdfInfo(pdf);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 842(\\.\\d+)? pts"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_EQ(nonEmptyLines(pdfText(pdf)),
              QStringList({QStringLiteral("Gespräch & <Titel>"), QStringLiteral("Erste Zeile"),
                           QStringLiteral("Zweite Zeile ß"), QStringLiteral("Nach leerer Zeile")}));

    // The title is set larger than the body and the text starts at the margins.
    const QList<PdfWord> words = pdfWords(pdf);
    ASSERT_GE(words.size(), 5);
    EXPECT_EQ(words[0].text, QStringLiteral("Gespräch"));
    EXPECT_EQ(words[3].text, QStringLiteral("Erste"));
    EXPECT_GT(words[0].box.height(), 1.25 * words[3].box.height());
    EXPECT_NEAR(words[0].box.left(), 48.0, 2.0);
    EXPECT_NEAR(words[3].box.left(), 48.0, 2.0);
    EXPECT_GE(words[0].box.top(), 48.0 - 1.0);
    EXPECT_LT(words[0].box.top(), 60.0);
}

TEST_F(ExportTest, PdfLongBodyContinuesOnFurtherPagesInsideTheMargins)
{
    QStringList lines;
    for (int index = 1; index <= 150; ++index)
        lines.append(QStringLiteral("Zeile%1 ").arg(index) + QStringLiteral("lang ").repeated(index % 3 == 0 ? 40 : 1));
    const QString pdf = path(QStringLiteral("long.pdf"));
    ASSERT_TRUE(PDFExporter::write(QStringLiteral("Titel"), lines.join(u'\n'), pdf).ok());

    const QString info = pdfInfo(pdf);
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(pages.hasMatch());
    EXPECT_GE(pages.captured(1).toInt(), 3);

    QStringList numbered;
    for (const PdfWord& word : pdfWords(pdf)) {
        // Every word lies inside the 48-point margins of an A4 page.
        EXPECT_GE(word.box.left(), 48.0 - 1.0) << word.text.toStdString();
        EXPECT_LE(word.box.right(), 595.0 - 48.0 + 1.0) << word.text.toStdString();
        EXPECT_GE(word.box.top(), 48.0 - 1.0) << word.text.toStdString() << " on page " << word.page;
        EXPECT_LE(word.box.bottom(), 842.0 - 48.0 + 1.0) << word.text.toStdString() << " on page " << word.page;
        if (word.text.startsWith(QStringLiteral("Zeile")))
            numbered.append(word.text);
    }
    // Each line once, in order: nothing is lost or drawn twice at a page break.
    QStringList expected;
    for (int index = 1; index <= 150; ++index)
        expected.append(QStringLiteral("Zeile%1").arg(index));
    EXPECT_EQ(numbered, expected);
}

TEST_F(ExportTest, PdfWithoutTitleStartsWithTheBody)
{
    const QString pdf = path(QStringLiteral("b.pdf"));
    ASSERT_TRUE(PDFExporter::write(QString(), QStringLiteral("Nur Text"), pdf).ok());
    const QList<PdfWord> words = pdfWords(pdf);
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[0].text, QStringLiteral("Nur"));
    EXPECT_LT(words[0].box.top(), 60.0);
}

TEST_F(ExportTest, PdfThatCannotBeWrittenLeavesNothing)
{
    EXPECT_FALSE(
        PDFExporter::write(QStringLiteral("T"), QStringLiteral("B"), path(QStringLiteral("missing/a.pdf"))).ok());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing"))));
}

TEST_F(ExportTest, DocxIsAValidPackageWithOneParagraphPerLine)
{
    const QString docx = path(QStringLiteral("a.docx"));
    // Control characters, a non-character and a lone surrogate are dropped.
    const QString body = QStringLiteral("Zeile \"1\" & <2>\nmit\tTab\r\n\nx\u0001y\u000Bz\uFFFE") + QChar(0xD800)
        + QStringLiteral("!\u2028neu");
    ASSERT_TRUE(DocxExporter::write(QStringLiteral("Titel & <X>"), body, docx).ok());

    int exitCode = -1;
    const QByteArray test = runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), docx}, &exitCode);
    EXPECT_EQ(exitCode, 0) << test.toStdString();
    EXPECT_TRUE(test.contains("No errors detected")) << test.toStdString();

    for (const char* part : {"\\[Content_Types].xml", "_rels/.rels"}) { // unzip reads names as patterns
        QXmlStreamReader xml(unzipPart(docx, QString::fromLatin1(part)));
        while (!xml.atEnd())
            xml.readNext();
        EXPECT_FALSE(xml.hasError()) << part << ": " << xml.errorString().toStdString();
    }
    const QByteArray document = unzipPart(docx, QStringLiteral("word/document.xml"));
    EXPECT_EQ(document, DocxExporter::documentXml(QStringLiteral("Titel & <X>"), body));
    QString error;
    const QList<DocxParagraph> paragraphs = docxParagraphs(document, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(paragraphs.size(), 6);
    const struct {
        QString text;
        bool bold;
        int halfPoints;
    } expected[] = {
        {QStringLiteral("Titel & <X>"), true, 32},
        {QString(), true, 32},
        {QStringLiteral("Zeile \"1\" & <2>"), false, 24},
        {QStringLiteral("mit\tTab"), false, 24},
        {QString(), false, 24},
        {QStringLiteral("xyz!\nneu"), false, 24},
    };
    for (int index = 0; index < 6; ++index) {
        EXPECT_EQ(paragraphs[index].text, expected[index].text) << index;
        EXPECT_EQ(paragraphs[index].bold, expected[index].bold) << index;
        EXPECT_EQ(paragraphs[index].halfPoints, expected[index].halfPoints) << index;
    }
}

TEST_F(ExportTest, DocxParagraphsWithoutTitleOrBody)
{
    const struct {
        const char* name;
        QString title;
        QString body;
        QStringList paragraphs;
    } cases[] = {
        {"no title", QString(), QStringLiteral("a\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {"no body", QStringLiteral("T"), QString(), {QStringLiteral("T"), QString()}},
        {"closing line break",
         QStringLiteral("T"),
         QStringLiteral("a\n"),
         {QStringLiteral("T"), QString(), QStringLiteral("a")}},
        {"nothing", QString(), QString(), {QString()}},
    };
    for (const auto& c : cases) {
        QString error;
        QStringList texts;
        for (const DocxParagraph& paragraph : docxParagraphs(DocxExporter::documentXml(c.title, c.body), &error))
            texts.append(paragraph.text);
        EXPECT_TRUE(error.isEmpty()) << c.name;
        EXPECT_EQ(texts, c.paragraphs) << c.name;
    }
}

TEST_F(ExportTest, ExportsAskForADestinationAndWriteThere)
{
    FakeChooser pdfChooser(path(QStringLiteral("out.pdf")));
    EXPECT_TRUE(
        Exports::exportPDF(pdfChooser, QStringLiteral("Vortrag-stufe1.pdf"), QStringLiteral("T"), QStringLiteral("B"))
            .written());
    EXPECT_EQ(pdfChooser.askedName, QStringLiteral("Vortrag-stufe1.pdf"));
    EXPECT_EQ(pdfChooser.askedKind, SaveDestinationChooser::FileKind::Pdf);
    EXPECT_TRUE(readAll(path(QStringLiteral("out.pdf"))).startsWith("%PDF-"));

    FakeChooser docxChooser(path(QStringLiteral("out.docx")));
    EXPECT_TRUE(
        Exports::exportDocx(docxChooser, QStringLiteral("Vortrag.docx"), QStringLiteral("T"), QStringLiteral("B"))
            .written());
    EXPECT_EQ(docxChooser.askedKind, SaveDestinationChooser::FileKind::Docx);
    EXPECT_TRUE(readAll(path(QStringLiteral("out.docx"))).startsWith("PK"));

    // Text replaces an existing file, as UTF-8 without a byte-order mark.
    writeAll(path(QStringLiteral("out.txt")), QByteArray("a much longer old content"));
    FakeChooser textChooser(path(QStringLiteral("out.txt")));
    EXPECT_TRUE(Exports::exportText(textChooser, QStringLiteral("Vortrag.txt"), QStringLiteral("Grüße\n")).written());
    EXPECT_EQ(textChooser.askedKind, SaveDestinationChooser::FileKind::Any);
    EXPECT_EQ(readAll(path(QStringLiteral("out.txt"))),
              QByteArray("Gr\xc3\xbc\xc3\x9f"
                         "e\n"));
}

TEST_F(ExportTest, CancelledDialogWritesNothing)
{
    FakeChooser cancelled(std::nullopt);
    EXPECT_EQ(Exports::exportPDF(cancelled, QStringLiteral("a.pdf"), QStringLiteral("T"), QStringLiteral("B")).status,
              ExportOutcome::Status::Cancelled);
    EXPECT_EQ(Exports::exportDocx(cancelled, QStringLiteral("a.docx"), QStringLiteral("T"), QStringLiteral("B")).status,
              ExportOutcome::Status::Cancelled);
    EXPECT_EQ(Exports::exportText(cancelled, QStringLiteral("a.txt"), QStringLiteral("B")).status,
              ExportOutcome::Status::Cancelled);
    EXPECT_EQ(cancelled.calls, 3);
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

// A destination that is a link (a file kept in a synced folder, say) gets the
// new content where the link leads; the link stays a link.
TEST_F(ExportTest, AnExportOverALinkReplacesTheLinkedFile)
{
    QDir().mkpath(path(QStringLiteral("synced")));
    const QString target = path(QStringLiteral("synced/notes.txt"));
    writeAll(target, QByteArray("old"));
    const QString link = path(QStringLiteral("notes.txt"));
    ASSERT_EQ(::symlink("synced/notes.txt", QFile::encodeName(link).constData()), 0);

    FakeChooser chooser(link);
    ASSERT_TRUE(Exports::exportText(chooser, QStringLiteral("notes.txt"), QStringLiteral("neu")).written());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(target), QByteArray("neu"));
    EXPECT_EQ(QDir(path(QStringLiteral("synced"))).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("notes.txt")}));
}
