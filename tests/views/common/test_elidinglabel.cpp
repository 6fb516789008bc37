#include "elidinglabel.h"

#include <gtest/gtest.h>

TEST(ElidingLabelText, AFileNameThatLooksLikeMarkupStaysPlainInTheToolTip)
{
    ElidingLabel label(Qt::ElideMiddle);
    label.setText(QStringLiteral("a<img src=x>.wav"));
    EXPECT_TRUE(label.toolTip().contains(QStringLiteral("a&lt;img src=x&gt;.wav")));
    EXPECT_FALSE(label.toolTip().contains(QStringLiteral("<img")));
    label.setText(QStringLiteral("Interview 3.m4a"));
    EXPECT_EQ(label.toolTip(), QStringLiteral("Interview 3.m4a"));
}
