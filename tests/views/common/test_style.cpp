// The one style: every tone reads on light and dark windows, the marks are
// derived from their tones, the text roles keep their order and follow the
// application font, and outside text stays plain in a tool tip.
#include "style.h"
#include "testpalettes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

double luminance(const QColor& colour)
{
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// The contrast ratio of two opaque colours, 1 to 21.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct ApplicationFont {
    explicit ApplicationFont(double pointSize)
        : saved(QApplication::font())
    {
        QFont font = saved;
        font.setPointSizeF(pointSize);
        QApplication::setFont(font);
    }
    ~ApplicationFont() { QApplication::setFont(saved); }
    QFont saved;
};

} // namespace

TEST(StyleTones, ReadOnLightAndDarkWindows)
{
    using Style::Tone;
    struct Row {
        const char* name;
        Tone tone;
        double least; // contrast against the window
    };
    const Row rows[] = {
        {"secondary text", Tone::Secondary, 4.5},
        {"orange", Tone::Orange, 3.0},
        {"green", Tone::Green, 3.0},
        {"yellow", Tone::Yellow, 3.0},
        {"red", Tone::Red, 3.0},
        {"primary text", Tone::Primary, 7.0},
    };
    for (const auto& [paletteName, palette] :
         {std::pair{"light", TestPalettes::light()}, std::pair{"dark", TestPalettes::dark()}}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(paletteName) + " " + row.name);
            const QColor colour = Style::colour(row.tone, palette);
            EXPECT_EQ(colour.alpha(), 255);
            EXPECT_GE(contrast(colour, palette.color(QPalette::Window)), row.least);
        }
    }
}

TEST(StyleTones, SecondaryStepsBackBetweenTheTextAndTheWindow)
{
    for (const QPalette& palette : {TestPalettes::light(), TestPalettes::dark()}) {
        const double text = luminance(palette.color(QPalette::WindowText));
        const double window = luminance(palette.color(QPalette::Window));
        const double secondary = luminance(Style::colour(Style::Tone::Secondary, palette));
        EXPECT_GT(secondary, std::min(text, window));
        EXPECT_LT(secondary, std::max(text, window));
    }
    EXPECT_NE(Style::colour(Style::Tone::Secondary, TestPalettes::light()),
              Style::colour(Style::Tone::Secondary, TestPalettes::dark()));
}

TEST(StyleTones, MarksAreTheirTonesSeeThrough)
{
    for (const QPalette& palette : {TestPalettes::light(), TestPalettes::dark()}) {
        const QColor divider = Style::colour(Style::Tone::Divider, palette);
        EXPECT_EQ(divider.rgb(), palette.color(QPalette::WindowText).rgb());
        EXPECT_NEAR(divider.alphaF(), 0.12, 0.005);
        const QColor mark = Style::colour(Style::Tone::CorrectionMark, palette);
        EXPECT_EQ(mark.rgb(), Style::colour(Style::Tone::Green, palette).rgb());
        EXPECT_NEAR(mark.alphaF(), 0.14, 0.005);
    }
    EXPECT_EQ(Style::colour(Style::Tone::Accent, TestPalettes::dark()),
              TestPalettes::dark().color(QPalette::Highlight));
}

TEST(StyleTones, ALabelTakesItsToneFromTheApplicationPalette)
{
    const QPalette saved = QApplication::palette();
    QApplication::setPalette(TestPalettes::dark());
    const auto label
        = std::unique_ptr<QLabel>(Style::makeLabel(Style::TextRole::Caption, Style::Tone::Secondary, nullptr, true));
    EXPECT_EQ(label->palette().color(QPalette::WindowText),
              Style::colour(Style::Tone::Secondary, TestPalettes::dark()));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->wordWrap());
    QApplication::setPalette(saved);
}

TEST(StyleTextRoles, KeepTheirOrderAndFollowTheApplicationFont)
{
    using Style::TextRole;
    const ApplicationFont font(12.0);
    auto size = [](TextRole role) { return Style::font(role).pointSizeF(); };
    EXPECT_DOUBLE_EQ(size(TextRole::Body), 12.0);
    EXPECT_GT(size(TextRole::LargeTitle), size(TextRole::Title2));
    EXPECT_GT(size(TextRole::Title2), size(TextRole::Title3));
    EXPECT_GT(size(TextRole::Title3), size(TextRole::Body));
    EXPECT_LT(size(TextRole::Callout), size(TextRole::Body));
    EXPECT_LT(size(TextRole::Subheadline), size(TextRole::Body));
    EXPECT_LT(size(TextRole::Caption), size(TextRole::Callout));
    EXPECT_LT(size(TextRole::Caption2), size(TextRole::Caption));
    EXPECT_DOUBLE_EQ(size(TextRole::Headline), size(TextRole::Body));
    EXPECT_TRUE(Style::font(TextRole::Headline).bold());
    EXPECT_FALSE(Style::font(TextRole::Caption).bold());
    EXPECT_TRUE(Style::font(TextRole::Caption, true).bold());

    const ApplicationFont larger(16.0);
    EXPECT_NEAR(size(TextRole::Caption), 16.0 * 0.88, 0.01);
}

TEST(StyleToolTips, ShowTextThatLooksLikeMarkupAsItIs)
{
    EXPECT_EQ(Style::plainToolTip(QStringLiteral("Interview 3.m4a")), QStringLiteral("Interview 3.m4a"));
    const QString tip = Style::plainToolTip(QStringLiteral("<b>fett</b>.wav"));
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;b&gt;fett&lt;/b&gt;.wav")));
    EXPECT_FALSE(tip.contains(QStringLiteral("<b>")));
}

TEST(StyleMarkup, BoldsBetweenPairsOfMarkersAndEscapesTheRest)
{
    struct Row {
        const char* key;
        const char* html;
    };
    const Row rows[] = {
        {"Lade **zuerst** ein Modell", "Lade <b>zuerst</b> ein Modell"},
        {"a < b **&** c", "a &lt; b <b>&amp;</b> c"},
        {"nur **ein Marker", "nur **ein Marker"},
        {"ohne", "ohne"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(Style::boldMarkup(QString::fromUtf8(row.key)), QString::fromUtf8(row.html));
    }
}
