// The result view, the setup card and the settings sheet side by side on the
// same palette: their secondary texts, captions and callouts, and the green of
// the stored-key badge and of the correction marks come out identical, on a
// light and on a dark palette.
#include "appharness.h"
#include "bundlestore.h"
#include "correctionchip.h"
#include "correctionsheet.h"
#include "elidinglabel.h"
#include "fakeplaybackdevice.h"
#include "keychainstore.h"
#include "playerbar.h"
#include "resultview.h"
#include "settingssheet.h"
#include "style.h"
#include "symboltext.h"
#include "testpalettes.h"
#include "transcribesetupview.h"
#include "transcripttextview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>
#include <string>

namespace {

TranscriptSegment segment(int startMs, const QString& text)
{
    TranscriptSegment s;
    s.startMs = startMs;
    s.text = text;
    int ms = startMs;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        s.words.append({word, ms, ms + 300});
        ms += 340;
    }
    s.endMs = ms;
    return s;
}

template <class T> T* child(const QWidget* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

QLabel* labelShowing(const QWidget* parent, const QString& text)
{
    for (QLabel* label : parent->findChildren<QLabel*>()) {
        if (label->text() == text)
            return label;
    }
    ADD_FAILURE() << "no label " << text.toStdString();
    return nullptr;
}

QColor textColour(const QWidget* widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// The format of the corrected text in the transcript.
QTextCharFormat correctionFormat(const QTextDocument* document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().underlineStyle() == QTextCharFormat::SingleUnderline)
                return it.fragment().charFormat();
        }
    }
    ADD_FAILURE() << "no corrected text";
    return {};
}

class OneLook : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        saved = QApplication::palette();
        QApplication::setPalette(GetParam() ? TestPalettes::dark() : TestPalettes::light());

        harness.installFakeModel(QStringLiteral("small-q5_1"));
        harness.keychain.items.insert(KeychainStore::anthropicAccount(), QStringLiteral("sk-ant-look"));
        const QString audio = harness.writeToneWav(QStringLiteral("sitzung.wav"), 6.0);
        TranscriptionResult result;
        result.segments = {segment(0, QStringLiteral("Heute sprechen wir über den Haushalt."))};
        result.fullText = result.segments[0].text;
        result.language = QStringLiteral("de");
        const LoadedBundle created = BundleStore::create(harness.bundleRoot(), QStringLiteral("Sitzung.wav"),
                                                         QDateTime(QDate(2025, 3, 14), QTime(9, 30)), audio, result);
        model = &harness.start();
        Correction rule;
        rule.from = QStringLiteral("Haushalt");
        rule.to = QStringLiteral("Etat");
        ASSERT_NE(model->item(created.folder), nullptr);
        model->addCorrection(*model->item(created.folder), rule);

        result_ = std::make_unique<ResultView>(*model, created.folder, std::make_unique<FakePlaybackDevice>());
        result_->resize(900, 640);
        result_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(result_.get()));
        ASSERT_EQ(result_->chips().size(), 1);

        model->stage(audio);
        ASSERT_TRUE(model->pending().has_value());
        setup = std::make_unique<TranscribeSetupView>(*model, *model->pending());
        settings = std::make_unique<SettingsSheet>(*model);
    }

    void TearDown() override
    {
        result_.reset();
        setup.reset();
        settings.reset();
        QApplication::setPalette(saved);
    }

    QPalette saved;
    AppHarness harness;
    AppModel* model = nullptr;
    std::unique_ptr<ResultView> result_;
    std::unique_ptr<TranscribeSetupView> setup;
    std::unique_ptr<SettingsSheet> settings;
};

TEST_P(OneLook, SecondaryTextsAreOneGrey)
{
    const QColor setupGrey = textColour(child<QLabel>(setup.get(), QStringLiteral("noModelLabel")));
    EXPECT_EQ(setupGrey, Style::colour(Style::Tone::Secondary, QApplication::palette()));
    EXPECT_EQ(child<ElidingLabel>(setup.get(), QStringLiteral("setupSubtitle"))->tone(), Style::Tone::Secondary);

    EXPECT_EQ(textColour(labelShowing(result_.get(), result_->metaString())), setupGrey);
    EXPECT_EQ(textColour(result_->playerBar()->elapsedLabel()), setupGrey);
    EXPECT_EQ(textColour(result_->playerBar()->totalLabel()), setupGrey);
    EXPECT_EQ(textColour(labelShowing(result_->chips()[0], QStringLiteral("Haushalt"))), setupGrey);
    const QTextCharFormat time = result_->textView()->document()->begin().begin().fragment().charFormat();
    EXPECT_EQ(time.foreground().color(), setupGrey);

    result_->requestCorrection(QStringLiteral("Haushalt"));
    CorrectionSheet* sheet = result_->correctionSheet();
    ASSERT_NE(sheet, nullptr);
    const QList<ElidingLabel*> previews = sheet->findChildren<ElidingLabel*>();
    ASSERT_FALSE(previews.isEmpty());
    EXPECT_EQ(Style::colour(previews[0]->tone(), previews[0]->palette()), setupGrey);
    EXPECT_EQ(textColour(labelShowing(sheet, sheet->matchCountText())), setupGrey);
}

TEST_P(OneLook, CaptionsAndCalloutsAreOneSizeEach)
{
    auto* badge = child<SymbolText>(settings.get(), QStringLiteral("storedBadge"));
    ASSERT_NE(badge, nullptr);
    const double caption = badge->label()->font().pointSizeF();
    EXPECT_DOUBLE_EQ(caption, Style::font(Style::TextRole::Caption).pointSizeF());
    EXPECT_LT(caption, QApplication::font().pointSizeF());

    EXPECT_DOUBLE_EQ(labelShowing(result_.get(), result_->metaString())->font().pointSizeF(), caption);
    EXPECT_DOUBLE_EQ(result_->playerBar()->elapsedLabel()->font().pointSizeF(), caption);
    EXPECT_DOUBLE_EQ(labelShowing(result_->chips()[0], QStringLiteral("Etat"))->font().pointSizeF(), caption);
    const QTextCharFormat time = result_->textView()->document()->begin().begin().fragment().charFormat();
    EXPECT_DOUBLE_EQ(time.font().pointSizeF(), caption);

    const double callout = child<ElidingLabel>(setup.get(), QStringLiteral("setupSubtitle"))->font().pointSizeF();
    result_->requestCorrection(QStringLiteral("Haushalt"));
    CorrectionSheet* sheet = result_->correctionSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_DOUBLE_EQ(labelShowing(sheet, sheet->matchCountText())->font().pointSizeF(), callout);
}

TEST_P(OneLook, TheStoredKeyAndTheCorrectionMarksAreOneGreen)
{
    auto* badge = child<SymbolText>(settings.get(), QStringLiteral("storedBadge"));
    ASSERT_NE(badge, nullptr);
    const QColor green = textColour(badge->label());
    EXPECT_EQ(green, Style::colour(Style::Tone::Green, QApplication::palette()));

    const QTextCharFormat corrected = correctionFormat(result_->textView()->document());
    EXPECT_EQ(corrected.underlineColor(), green);
    const QColor mark = corrected.background().color();
    EXPECT_EQ(mark.rgb(), green.rgb());
    EXPECT_NEAR(mark.alphaF(), 0.14, 0.005);

    // The chip is filled with the same mark over the window.
    CorrectionChip* chip = result_->chips()[0];
    QImage image(chip->size(), QImage::Format_ARGB32);
    chip->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QColor window = chip->palette().color(QPalette::Window);
    const QColor fill = image.pixelColor(chip->width() / 2, 1);
    EXPECT_NEAR(fill.red(), window.red() * 0.86 + green.red() * 0.14, 2);
    EXPECT_NEAR(fill.green(), window.green() * 0.86 + green.green() * 0.14, 2);
    EXPECT_NEAR(fill.blue(), window.blue() * 0.86 + green.blue() * 0.14, 2);
}

std::string paletteName(const ::testing::TestParamInfo<bool>& param)
{
    return param.param ? "Dark" : "Light";
}

INSTANTIATE_TEST_SUITE_P(Palettes, OneLook, ::testing::Values(false, true), paletteName);

} // namespace
