#include "symbols.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The symbols the views ask for by name.
const char* const kSymbols[] = {
    "waveform.circle.fill",
    "mic.circle.fill",
    "person.2.wave.2",
    "cpu",
    "globe",
    "number",
    "exclamationmark.circle",
    "play.fill",
    "record.circle",
    "xmark.circle",
    "checkmark.seal",
    "circle",
    "largecircle.fill.circle",
    "trash",
    "mic.fill",
    "wand.and.stars",
    "sparkles",
    "checkmark.circle.fill",
    "arrow.down.circle",
    "doc.on.doc",
    "checkmark",
    "square.and.arrow.up",
    "arrow.clockwise",
    "pencil.and.outline",
    "xmark.circle.fill",
    "arrow.forward",
    "text.magnifyingglass",
    "doc.text",
    "doc.richtext",
    "doc",
    "captions.bubble",
    "folder",
    "play.circle.fill",
    "pause.circle.fill",
    "waveform",
    "brain",
    "square.and.pencil",
    "mic",
    "mic.circle",
    "gearshape",
    "questionmark.circle",
    "link",
    "play.circle",
    "play.rectangle",
    "lock.shield",
    "shippingbox",
    "exclamationmark.triangle",
    "info.circle",
    "lightbulb",
    "stop.circle.fill",
    "mic.slash",
};

// The filled discs among them, whose inner mark is cut out of the disc.
const char* const kFilledWithCutOut[] = {
    "waveform.circle.fill", "mic.circle.fill",  "checkmark.circle.fill",
    "xmark.circle.fill",    "play.circle.fill", "pause.circle.fill",
};

std::string testName(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name = info.param;
    for (char& c : name) {
        if (c == '.')
            c = '_';
    }
    return name;
}

QImage render(const QString& name, const QColor& colour)
{
    return Symbols::pixmap(name, QSize(24, 24), colour).toImage().convertToFormat(QImage::Format_ARGB32);
}

class BundledSymbol : public ::testing::TestWithParam<const char*> {};

TEST_P(BundledSymbol, IsBundled)
{
    EXPECT_FALSE(Symbols::bundledIcon(QString::fromLatin1(GetParam())).isNull());
}

// Every line and every filled shape takes the asked colour: a stroke or fill
// written as a fixed colour in the drawing shows up as a pixel of another hue.
TEST_P(BundledSymbol, IsDrawnOpaqueInTheAskedColour)
{
    const QString name = QString::fromLatin1(GetParam());
    for (const QColor& colour : {QColor(Qt::black), QColor(0x1e, 0x6b, 0xd8), QColor(0xd0, 0x40, 0x20)}) {
        SCOPED_TRACE(colour.name().toStdString());
        const QImage image = render(name, colour);
        int opaque = 0;
        int offColour = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() == 255)
                    ++opaque;
                // Faint edge pixels lose precision when unpremultiplied.
                if (pixel.alpha() >= 128
                    && (std::abs(pixel.red() - colour.red()) > 4 || std::abs(pixel.green() - colour.green()) > 4
                        || std::abs(pixel.blue() - colour.blue()) > 4))
                    ++offColour;
            }
        }
        EXPECT_GT(opaque, 0);
        EXPECT_EQ(offColour, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, BundledSymbol, ::testing::ValuesIn(kSymbols), testName);

class FilledSymbol : public ::testing::TestWithParam<const char*> {};

// A filled disc with its mark cut out shows the background through the mark,
// unlike a disc whose mark was lost (a fill rule that does not cut holes).
TEST_P(FilledSymbol, ShowsItsInnerMarkAsAHole)
{
    const QImage image = render(QString::fromLatin1(GetParam()), Qt::black);
    int clearInside = 0; // near the middle, where the mark is
    int opaqueDisc = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double dx = x + 0.5 - 12;
            const double dy = y + 0.5 - 12;
            const double distanceSquared = dx * dx + dy * dy;
            const int alpha = image.pixelColor(x, y).alpha();
            if (distanceSquared < 7 * 7 && alpha < 64)
                ++clearInside;
            if (distanceSquared < 9 * 9 && alpha == 255)
                ++opaqueDisc;
        }
    }
    EXPECT_GT(clearInside, 0);
    EXPECT_GT(opaqueDisc, clearInside); // still a disc, not an outlined ring
}

INSTANTIATE_TEST_SUITE_P(Symbols, FilledSymbol, ::testing::ValuesIn(kFilledWithCutOut), testName);

// The strongest pixel of a drawing: its colour where the lines are opaque.
QColor strongestPixel(const QImage& image)
{
    QColor strongest(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > strongest.alpha())
                strongest = pixel;
        }
    }
    return strongest;
}

TEST(TintedSymbol, KeepsItsToneAndIsDimmedWhenDisabled)
{
    const QColor tone(0xd0, 0x40, 0x20);
    const QIcon icon = Symbols::tintedIcon(Symbol::Trash, tone);
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 24, 40}) {
        SCOPED_TRACE(side);
        const QImage normal
            = icon.pixmap(QSize(side, side), QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage disabled
            = icon.pixmap(QSize(side, side), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(normal.size(), QSize(side, side));
        const QColor shown = strongestPixel(normal);
        const QColor dimmed = strongestPixel(disabled);
        EXPECT_EQ(shown.alpha(), 255);
        EXPECT_EQ(shown.rgb(), tone.rgb());
        EXPECT_NEAR(dimmed.alpha(), 0.4 * 255, 2);
        EXPECT_NEAR(dimmed.red(), tone.red(), 4);
        EXPECT_NEAR(dimmed.green(), tone.green(), 4);
        EXPECT_NEAR(dimmed.blue(), tone.blue(), 4);
    }
    EXPECT_TRUE(Symbols::tintedIcon(QStringLiteral("no.such.symbol"), tone).isNull());
}

// The symbol name a resource file stands for, with the separators and the
// letter case that could tell two spellings of one name apart taken out.
QString symbolKey(const QString& fileName)
{
    QString key = fileName.left(fileName.lastIndexOf(QLatin1Char('.'))).toLower();
    key.remove(QLatin1Char('.')).remove(QLatin1Char('-')).remove(QLatin1Char('_')).remove(QLatin1Char(' '));
    return key;
}

TEST(BundledSymbols, HoldOneSvgFilePerSymbolName)
{
    const QStringList files = QDir(QStringLiteral(":/icons")).entryList(QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), qsizetype(std::size(kSymbols)));
    QSet<QString> keys;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(file.endsWith(QStringLiteral(".svg")));
        const QString key = symbolKey(file);
        EXPECT_FALSE(keys.contains(key)) << "a second file for the symbol";
        keys.insert(key);
    }
}

TEST(BundledSymbols, AreDrawnOnTheSameGrid)
{
    for (const QString& file : QDir(QStringLiteral(":/icons")).entryList(QDir::Files, QDir::Name)) {
        SCOPED_TRACE(file.toStdString());
        QSvgRenderer renderer(QStringLiteral(":/icons/") + file);
        ASSERT_TRUE(renderer.isValid());
        EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 24, 24));
    }
}

TEST(SymbolKey, TellsNamesApartOnlyByTheirLettersAndNumbers)
{
    struct Row {
        const char* first;
        const char* second;
        bool same;
    };
    const Row rows[] = {
        {"doc.text.svg", "doc_text.svg", true},
        {"xmark.circle.fill.svg", "XmarkCircle-Fill.svg", true},
        {"doc.text.svg", "doc.text.png", true},
        {"doc.text.svg", "doc.svg", false},
        {"person.2.wave.2.svg", "person.wave.2.svg", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.first) + " / " + row.second);
        EXPECT_EQ(symbolKey(QString::fromLatin1(row.first)) == symbolKey(QString::fromLatin1(row.second)), row.same);
    }
}

} // namespace
