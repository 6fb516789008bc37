// The first-run wizard: only its own buttons end it, the model step waits for
// an installed model, the key step stores keys on "Weiter", and both ways out
// finish the first run.
#include "workflowfixture.h"

#include "keychainstore.h"
#include "keyfield.h"
#include "onboardingwizard.h"

#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

class OnboardingWizardTest : public WorkflowTest {
protected:
    std::unique_ptr<OnboardingWizard> openWizard()
    {
        EXPECT_TRUE(harness.model().showOnboarding()) << "a first start without models asks for the wizard";
        auto wizard = std::make_unique<OnboardingWizard>(harness.model());
        wizard->show();
        wizard->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(wizard.get()));
        return wizard;
    }
    static QPushButton* next(const QWidget* wizard) { return child<QPushButton>(wizard, QStringLiteral("nextButton")); }
    static QPushButton* back(const QWidget* wizard) { return child<QPushButton>(wizard, QStringLiteral("backButton")); }
};

TEST_F(OnboardingWizardTest, NeitherEscapeNorClosingEndsIt)
{
    harness.start();
    auto wizard = openWizard();
    EXPECT_EQ(wizard->size(), QSize(580, 600));
    EXPECT_FALSE(wizard->windowFlags() & Qt::WindowCloseButtonHint);
    for (int step = 0; step < 3; ++step) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : wizard.get(), Qt::Key_Escape);
        EXPECT_TRUE(wizard->isVisible()) << "step " << step;
        EXPECT_FALSE(wizard->close());
        EXPECT_TRUE(wizard->isVisible());
        EXPECT_TRUE(harness.model().showOnboarding());
        if (step == 1)
            harness.installFakeModel(QStringLiteral("small-q5_1"));
        click(next(wizard.get()));
    }
    EXPECT_FALSE(harness.settings().value(QString::fromLatin1(AppModel::kOnboardingDone)).toBool());
}

TEST_F(OnboardingWizardTest, WalksThroughAllStepsAndFinishes)
{
    AppModel& model = harness.start();
    auto wizard = openWizard();
    expectNamedControls(wizard.get());
    EXPECT_EQ(wizard->step(), 0);
    // The welcome promises only what this build does: on Linux recognition
    // runs on the processor.
    QStringList features;
    for (const QLabel* line : child<QWidget>(wizard.get(), QStringLiteral("featureList"))->findChildren<QLabel*>()) {
        if (!line->text().isEmpty())
            features << line->text();
    }
#ifndef Q_OS_MACOS
    EXPECT_TRUE(features.contains(QStringLiteral("Läuft lokal auf dem Prozessor – nichts wird hochgeladen.")))
        << features.join(u'\n').toStdString();
    EXPECT_TRUE(features.filter(QRegularExpression(QStringLiteral("GPU|Neural Engine"))).isEmpty());
#endif
    EXPECT_FALSE(back(wizard.get())->isVisible());
    EXPECT_EQ(next(wizard.get())->text(), QStringLiteral("Los geht's"));
    click(next(wizard.get()));

    // Models: "Weiter" waits for an installed model, and Return does nothing.
    EXPECT_EQ(wizard->step(), 1);
    auto* status = child<QWidget>(wizard.get(), QStringLiteral("modelStatus"));
    EXPECT_EQ(status->accessibleName(), QStringLiteral("Lade mindestens ein Modell, um fortzufahren."));
    EXPECT_FALSE(next(wizard.get())->isEnabled());
    QTest::keyClick(wizard.get(), Qt::Key_Return);
    EXPECT_EQ(wizard->step(), 1);
    EXPECT_EQ(wizard->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^modelRow-"))).size(), 4);
    harness.installFakeModel(QStringLiteral("medium-q5_0"));
    EXPECT_EQ(status->accessibleName(), QStringLiteral("Bereit – du kannst fortfahren."));
    EXPECT_TRUE(next(wizard.get())->isEnabled());
    QTest::keyClick(wizard.get(), Qt::Key_Return);

    // Keys: stored by "Weiter", drafts kept for "Zurück".
    EXPECT_EQ(wizard->step(), 2);
    auto* anthropic = child<KeyField>(wizard.get(), QStringLiteral("anthropicKeyField"));
    EXPECT_EQ(anthropic->removeButton(), nullptr);
    type(anthropic->entry(), QStringLiteral("sk-ant-wizard "));
    EXPECT_TRUE(harness.keychain.items.isEmpty());
    click(next(wizard.get()));
    EXPECT_EQ(wizard->step(), 3);
    EXPECT_EQ(harness.keychain.items.value(KeychainStore::anthropicAccount()), QStringLiteral("sk-ant-wizard"));
    EXPECT_FALSE(harness.keychain.items.contains(KeychainStore::openaiAccount()));
    click(back(wizard.get()));
    EXPECT_EQ(wizard->step(), 2);
    EXPECT_EQ(anthropic->draft(), QStringLiteral("sk-ant-wizard "));
    EXPECT_TRUE(anthropic->findChild<QWidget*>(QStringLiteral("storedBadge"))->isVisible());
    click(next(wizard.get()));

    EXPECT_EQ(next(wizard.get())->text(), QStringLiteral("Fertig"));
    click(next(wizard.get()));
    EXPECT_TRUE(harness.settings().value(QString::fromLatin1(AppModel::kOnboardingDone)).toBool());
    EXPECT_FALSE(model.showOnboarding());
    EXPECT_EQ(model.selectedModelId(), QStringLiteral("medium-q5_0")) << "the installed model is selected";
    EXPECT_FALSE(wizard->isVisible()) << "the wizard closes when the first run is done";
}

TEST_F(OnboardingWizardTest, LaterEndsTheWizardWithoutAModel)
{
    AppModel& model = harness.start();
    const QString selected = model.selectedModelId();
    auto wizard = openWizard();
    click(next(wizard.get()));
    click(named<QPushButton>(wizard.get(), QStringLiteral("Später")));
    EXPECT_TRUE(harness.settings().value(QString::fromLatin1(AppModel::kOnboardingDone)).toBool());
    EXPECT_FALSE(model.showOnboarding());
    EXPECT_EQ(model.selectedModelId(), selected);
    EXPECT_FALSE(wizard->isVisible());
}

TEST_F(OnboardingWizardTest, ARefusedKeyKeepsTheKeyStep)
{
    harness.installFakeModel(QStringLiteral("base-q5_1"));
    harness.settings().setValue(QString::fromLatin1(AppModel::kOnboardingDone), false);
    harness.start();
    // A model is installed, so start-up does not ask; the wizard is shown anyway.
    harness.model().setShowOnboarding(true);
    auto wizard = openWizard();
    click(next(wizard.get()));
    click(next(wizard.get()));
    auto* openai = child<KeyField>(wizard.get(), QStringLiteral("openaiKeyField"));
    openai->entry()->setText(QStringLiteral("sk-a\u0007b"));
    click(next(wizard.get()));
    EXPECT_EQ(wizard->step(), 2);
    EXPECT_TRUE(harness.keychain.items.isEmpty());
    EXPECT_TRUE(openai->findChild<QLabel*>(QStringLiteral("keyError"))->isVisible());
}

} // namespace
