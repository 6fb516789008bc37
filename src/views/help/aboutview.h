#pragma once
// The About window's content, 380 x 400 and fixed: the maker's logo with a
// soft shadow, the company name, a rule, the product name with its one-line
// description and version, and a footer with the year and the company. Every
// text is a localization key. The logo ("CorvelinLogo.png" in the resources
// folder) and the version (the application's, set from CMake by main()) are
// read each time the texts are set; without a logo its row is left out, without
// a version it shows "1.0". No state of its own. GUI thread only.

#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;

class AboutView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 400;
    static constexpr int kLogoSide = 104;

    explicit AboutView(QWidget* parent = nullptr);

    // The version shown: the application's version, "1.0" when it has none.
    static QString version();
    // The logo from the resources folder; null without a resources folder or
    // when the file is no image.
    static QImage logo();

    QLabel* logoLabel() const { return logo_; }
    QLabel* companyLabel() const { return company_; }
    QLabel* productLabel() const { return product_; }
    QLabel* descriptionLabel() const { return description_; }
    QLabel* versionLabel() const { return version_; }
    QLabel* footerLabel() const { return footer_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    QLabel* logo_ = nullptr;
    QLabel* company_ = nullptr;
    QLabel* product_ = nullptr;
    QLabel* description_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* footer_ = nullptr;
};
