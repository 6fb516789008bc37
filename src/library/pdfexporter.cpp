#include "pdfexporter.h"

#include "localized.h"
#include "styledparagraphs.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace {

constexpr double kMarginPoints = 48.0;
constexpr double kTitlePoints = 16.0;
constexpr double kBodyPoints = 11.5;

QTextCharFormat textFormat(double points, bool bold)
{
    // The platform's user-interface font stands for the system font.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(points);
    font.setBold(bold);
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(Qt::black);
    return format;
}

} // namespace

namespace PDFExporter {

QByteArray render(const QString& title, const QString& body)
{
    QByteArray bytes;
    QBuffer file(&bytes);
    file.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kMarginPoints, kMarginPoints, kMarginPoints, kMarginPoints),
                                         QPageLayout::Point));
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Parlenta"));

        // Lay the text out in the writer's own units over the area inside the
        // margins; the layout breaks pages where a line would cross the bottom.
        QTextDocument document;
        document.documentLayout()->setPaintDevice(&writer);
        document.setDocumentMargin(0);
        const QSizeF pageSize(writer.width(), writer.height());
        document.setPageSize(pageSize);

        const QTextCharFormat titleFormat = textFormat(kTitlePoints, true);
        const QTextCharFormat bodyFormat = textFormat(kBodyPoints, false);
        QTextCursor cursor(&document);
        bool first = true;
        for (const StyledParagraph& paragraph : styledParagraphs(title, body)) {
            const QTextCharFormat& format = paragraph.title ? titleFormat : bodyFormat;
            if (first)
                cursor.setBlockCharFormat(format);
            else
                cursor.insertBlock(QTextBlockFormat(), format);
            cursor.insertText(paragraph.text, format);
            first = false;
        }

        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        // Draw line by line: the layout moves a line that would cross the
        // bottom margin onto the next page, but its paragraph still starts on
        // the page before, so drawing whole paragraphs would put the line on
        // both pages.
        QAbstractTextDocumentLayout* layout = document.documentLayout();
        painter.setPen(Qt::black);
        int currentPage = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextLayout* lines = block.layout();
            const QPointF origin = layout->blockBoundingRect(block).topLeft();
            for (int index = 0; index < lines->lineCount(); ++index) {
                const QTextLine line = lines->lineAt(index);
                const int page = static_cast<int>((origin.y() + line.y()) / pageSize.height() + 1e-6);
                for (; currentPage < page; ++currentPage)
                    writer.newPage();
                line.draw(&painter, origin - QPointF(0, page * pageSize.height()));
            }
        }
        if (!painter.end())
            return {};
    }
    return bytes;
}

FileOps::Result write(const QString& title, const QString& body, const QString& path)
{
    // Rendered in memory first, so that the file is written in one checked,
    // atomic step.
    const QByteArray bytes = render(title, body);
    if (bytes.isEmpty())
        return FileOps::Result::failure(loc::tr("Das PDF konnte nicht erstellt werden."));
    return FileOps::writeAtomically(path, bytes, FileOps::LinkAtPath::WriteItsTarget);
}

} // namespace PDFExporter
