// The About view: its fixed size, the logo from the resources folder (and the
// layout without it), the version with its fallback, and texts that follow
// the app language.
#include "aboutview.h"
#include "apppaths.h"
#include "languagemanager.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString buildResources()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/parlenta"));
}

class AboutViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedVersion = QCoreApplication::applicationVersion();
        AppPaths::setResourcesDirForTesting(buildResources());
    }
    void TearDown() override
    {
        view.reset();
        QCoreApplication::setApplicationVersion(savedVersion);
        AppPaths::setResourcesDirForTesting(buildResources());
        LanguageManager::setLanguage(QStringLiteral("de"));
    }

    AboutView& show()
    {
        view = std::make_unique<AboutView>();
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QApplication::processEvents();
        return *view;
    }

    QString savedVersion;
    std::unique_ptr<AboutView> view;
};

} // namespace

TEST_F(AboutViewTest, ShowsLogoNamesDescriptionVersionAndFooter)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3"));
    AboutView& v = show();
    EXPECT_EQ(v.size(), QSize(AboutView::kWidth, AboutView::kHeight));
    EXPECT_EQ(v.minimumSize(), v.maximumSize()) << "a fixed size";

    ASSERT_TRUE(v.logoLabel()->isVisible());
    EXPECT_EQ(v.logoLabel()->size(), QSize(AboutView::kLogoSide, AboutView::kLogoSide));
    EXPECT_EQ(v.logoLabel()->pixmap().deviceIndependentSize().toSize(),
              QSize(AboutView::kLogoSide, AboutView::kLogoSide));
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(v.logoLabel()->graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->offset(), QPointF(0, 2));
    EXPECT_NEAR(shadow->color().alphaF(), 0.15, 0.01);
    EXPECT_FALSE(v.logoLabel()->accessibleName().isEmpty());

    EXPECT_EQ(v.companyLabel()->text(), QStringLiteral("Corvelin"));
    EXPECT_TRUE(v.companyLabel()->font().bold());
    EXPECT_EQ(v.productLabel()->text(), QStringLiteral("Parlenta"));
    EXPECT_EQ(v.descriptionLabel()->text(), QStringLiteral("Lokale Transkription mit whisper.cpp"));
    EXPECT_EQ(v.versionLabel()->text(), QStringLiteral("Version 2.3"));
    EXPECT_TRUE(v.footerLabel()->text().contains(QStringLiteral("Corvelin")));
    EXPECT_TRUE(v.footerLabel()->text().contains(QStringLiteral("2026")));

    // Top to bottom: logo, company, product, description, version, footer.
    const QLabel* order[]
        = {v.logoLabel(), v.companyLabel(), v.productLabel(), v.descriptionLabel(), v.versionLabel(), v.footerLabel()};
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(order[i - 1]->geometry().bottom(), order[i]->geometry().top()) << i;
    for (const QLabel* label : order)
        EXPECT_NEAR(label->geometry().center().x(), AboutView::kWidth / 2, 2) << "centred";

    // The company name is the largest text.
    EXPECT_GT(v.companyLabel()->font().pointSizeF(), 2 * QApplication::font().pointSizeF());
}

TEST_F(AboutViewTest, WithoutAVersionShowsOnePointZero)
{
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(AboutView::version(), QStringLiteral("1.0"));
    AboutView& v = show();
    EXPECT_EQ(v.versionLabel()->text(), QStringLiteral("Version 1.0"));
}

TEST_F(AboutViewTest, WithoutTheLogoTheCompanyNameComesFirst)
{
    AboutView& with = show();
    const int companyTopWithLogo = with.companyLabel()->geometry().top();
    view.reset();

    QTemporaryDir empty;
    AppPaths::setResourcesDirForTesting(empty.path());
    EXPECT_TRUE(AboutView::logo().isNull());
    AboutView& without = show();
    EXPECT_FALSE(without.logoLabel()->isVisible());
    EXPECT_LT(without.companyLabel()->geometry().top(), companyTopWithLogo);
    view.reset();

    // A file of that name that is no image counts as no logo.
    QFile broken(empty.filePath(QStringLiteral("CorvelinLogo.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    broken.close();
    EXPECT_TRUE(AboutView::logo().isNull());
    EXPECT_FALSE(show().logoLabel()->isVisible());
}

TEST_F(AboutViewTest, TheLogoIsOursAndLargeEnoughForSharpScreens)
{
    const QImage logo = AboutView::logo();
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.width(), logo.height());
    EXPECT_GE(logo.width(), 2 * AboutView::kLogoSide);
    // The one in the build tree is the one in the sources.
    EXPECT_EQ(logo, QImage(TestPaths::sourceDir() + QStringLiteral("/resources/logo/CorvelinLogo.png")));
}

TEST_F(AboutViewTest, FollowsTheAppLanguage)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3"));
    AboutView& v = show();
    struct Case {
        const char* language;
        const char* description;
        const char* footer;
    };
    const Case cases[] = {
        {"en", "Local transcription with whisper.cpp", "© 2026 Corvelin. All rights reserved."},
        {"fr", "Transcription locale avec whisper.cpp", "© 2026 Corvelin. Tous droits réservés."},
        {"sv", "Lokal transkribering med whisper.cpp", "© 2026 Corvelin. Alla rättigheter förbehållna."},
        {"de", "Lokale Transkription mit whisper.cpp", "© 2026 Corvelin. Alle Rechte vorbehalten."},
    };
    for (const Case& c : cases) {
        LanguageManager::setLanguage(QString::fromLatin1(c.language));
        QApplication::processEvents();
        EXPECT_EQ(v.descriptionLabel()->text(), QString::fromUtf8(c.description)) << c.language;
        EXPECT_EQ(v.footerLabel()->text(), QString::fromUtf8(c.footer)) << c.language;
        EXPECT_EQ(v.versionLabel()->text(), QStringLiteral("Version 2.3")) << c.language;
    }

    const QString snapshots = qEnvironmentVariable("PARLENTA_SNAPSHOT_DIR");
    if (!snapshots.isEmpty()) {
        v.grab().save(QDir(snapshots).filePath(QStringLiteral("about-de.png")));
        LanguageManager::setLanguage(QStringLiteral("en"));
        QApplication::processEvents();
        v.grab().save(QDir(snapshots).filePath(QStringLiteral("about-en.png")));
    }
}
