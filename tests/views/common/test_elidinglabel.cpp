// The one eliding label: shortened to its width at the end or in the
// middle, one line, the whole text kept for its tool tip, its accessible
// name and text(), drawn in its tone.
#include "elidinglabel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

TEST(ElidingLabelText, AFileNameThatLooksLikeMarkupStaysPlainInTheToolTip)
{
    ElidingLabel label(Qt::ElideMiddle);
    label.setText(QStringLiteral("a<img src=x>.wav"));
    EXPECT_TRUE(label.toolTip().contains(QStringLiteral("a&lt;img src=x&gt;.wav")));
    EXPECT_FALSE(label.toolTip().contains(QStringLiteral("<img")));
    label.setText(QStringLiteral("Interview 3.m4a"));
    EXPECT_EQ(label.toolTip(), QStringLiteral("Interview 3.m4a"));
}

TEST(ElidingLabelText, IsShortenedWhereItsModeSaysAndKeptWholeElsewhere)
{
    const QString name = QStringLiteral("Interview mit Dr. Anna Bergström über Stadtplanung – Teil 2.m4a");
    struct Row {
        Qt::TextElideMode mode;
        bool keepsStart;
        bool keepsEnd;
    };
    const Row rows[] = {
        {Qt::ElideMiddle, true, true},
        {Qt::ElideRight, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.mode));
        ElidingLabel label(row.mode);
        label.setText(name);
        label.resize(label.fontMetrics().horizontalAdvance(name) / 2, label.sizeHint().height());
        const QString shown = label.shownText();
        EXPECT_TRUE(shown.contains(u'\u2026'));
        EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.width());
        EXPECT_EQ(shown.startsWith(QStringLiteral("Interview")), row.keepsStart);
        EXPECT_EQ(shown.endsWith(QStringLiteral("Teil 2.m4a")), row.keepsEnd);
        EXPECT_EQ(label.text(), name);
        EXPECT_EQ(label.accessibleName(), name);

        label.resize(label.sizeHint());
        EXPECT_EQ(label.shownText(), name);
    }
}

TEST(ElidingLabelText, ShowsLineBreaksAsBlanksOnOneLine)
{
    ElidingLabel label(Qt::ElideRight);
    label.setText(QStringLiteral("\u2026die Einnahmen\nliegen\u2026"));
    label.resize(label.sizeHint());
    EXPECT_EQ(label.shownText(), QStringLiteral("\u2026die Einnahmen liegen\u2026"));
    EXPECT_EQ(label.text(), QStringLiteral("\u2026die Einnahmen\nliegen\u2026"));
    EXPECT_EQ(label.sizeHint().height(), label.fontMetrics().height());
}

TEST(ElidingLabelSize, LetsTheLayoutShrinkItToAFewLetters)
{
    ElidingLabel label(Qt::ElideMiddle);
    label.setText(QString(200, u'x'));
    const int few = label.fontMetrics().horizontalAdvance(QStringLiteral("W\u2026W"));
    EXPECT_LE(label.minimumSizeHint().width(), few);
    EXPECT_LE(label.sizeHint().width(), 482);
    label.setText(QStringLiteral("ab"));
    EXPECT_LE(label.minimumSizeHint().width(), label.fontMetrics().horizontalAdvance(QStringLiteral("ab")) + 2);
}

TEST(ElidingLabelLook, IsDrawnInItsToneAndGreysOutWhenDisabled)
{
    ElidingLabel label(Qt::ElideRight);
    QFont big = label.font();
    big.setPointSizeF(28);
    label.setFont(big);
    label.setText(QStringLiteral("WWW"));
    label.setTone(Style::Tone::Green);
    label.resize(label.sizeHint());
    // The most opaque pixel of the text is the tone itself.
    auto strongest = [&label] {
        QImage image(label.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QColor found(0, 0, 0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > found.alpha())
                    found = image.pixelColor(x, y);
        return found;
    };
    EXPECT_EQ(strongest().rgb(), Style::colour(Style::Tone::Green, label.palette()).rgb());

    const QPalette palette = QApplication::palette();
    const QColor greyed = palette.color(QPalette::Disabled, QPalette::WindowText);
    ASSERT_NE(greyed.rgb(), palette.color(QPalette::Active, QPalette::WindowText).rgb());
    label.setTone(Style::Tone::Primary);
    label.setEnabled(false);
    EXPECT_EQ(strongest().rgb(), greyed.rgb());
}
