#include "aboutview.h"

#include "apppaths.h"
#include "divider.h"
#include "helpaccessibility.h"
#include "localized.h"
#include "style.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int kPadding = 30;
constexpr int kSpacing = 14;
constexpr int kProductSpacing = 4;
constexpr int kFooterGapAbove = 2;
constexpr int kRuleWidth = 220;
constexpr double kShadowOpacity = 0.15;
constexpr double kShadowRadius = 6.0;
constexpr double kShadowOffsetDown = 2.0;
// The company name: 30 pt against a body text of 13 pt, scaled from the
// application font like every text role.
constexpr double kCompanyScale = 30.0 / 13.0;

const QString kLogoFile = QStringLiteral("CorvelinLogo.png");
const QString kFallbackVersion = QStringLiteral("1.0");

} // namespace

AboutView::AboutView(QWidget* parent)
    : QWidget(parent)
{
    HelpAccessibility::makeWindow(this, QAccessible::Dialog);
    setFixedSize(kWidth, kHeight);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stack->setSpacing(kSpacing);
    stack->addStretch(1);

    logo_ = new QLabel(this);
    logo_->setFixedSize(kLogoSide, kLogoSide);
    auto* shadow = new QGraphicsDropShadowEffect(logo_);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, kShadowOpacity));
    shadow->setBlurRadius(kShadowRadius);
    shadow->setOffset(0, kShadowOffsetDown);
    logo_->setGraphicsEffect(shadow);
    stack->addWidget(logo_, 0, Qt::AlignHCenter);

    company_ = new QLabel(this);
    company_->setTextFormat(Qt::PlainText);
    QFont companyFont = Style::font(Style::TextRole::Body, true);
    companyFont.setPointSizeF(companyFont.pointSizeF() * kCompanyScale);
    company_->setFont(companyFont);
    stack->addWidget(company_, 0, Qt::AlignHCenter);

    auto* rule = new Divider(this);
    rule->setFixedWidth(kRuleWidth);
    stack->addWidget(rule, 0, Qt::AlignHCenter);

    auto* product = new QVBoxLayout;
    product->setSpacing(kProductSpacing);
    product_ = Style::makeLabel(Style::TextRole::Headline, Style::Tone::Primary, this);
    product->addWidget(product_, 0, Qt::AlignHCenter);
    description_ = Style::makeLabel(Style::TextRole::Caption, Style::Tone::Secondary, this, true);
    description_->setAlignment(Qt::AlignHCenter);
    product->addWidget(description_);
    version_ = Style::makeLabel(Style::TextRole::Caption, Style::Tone::Secondary, this);
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    product->addWidget(version_, 0, Qt::AlignHCenter);
    stack->addLayout(product);

    footer_ = Style::makeLabel(Style::TextRole::Caption2, Style::Tone::Secondary, this);
    footer_->setContentsMargins(0, kFooterGapAbove, 0, 0);
    stack->addWidget(footer_, 0, Qt::AlignHCenter);
    stack->addStretch(1);

    refresh();
}

QString AboutView::version()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? kFallbackVersion : version;
}

QImage AboutView::logo()
{
    const QString resources = AppPaths::resourcesDir();
    if (resources.isEmpty())
        return {};
    const QString path = resources + u'/' + kLogoFile;
    if (!QFileInfo(path).isFile())
        return {};
    return QImage(path);
}

void AboutView::refresh()
{
    const QImage image = logo();
    if (image.isNull()) {
        logo_->clear();
        logo_->hide();
    } else {
        const qreal ratio = windowHandle() ? windowHandle()->devicePixelRatio() : devicePixelRatioF();
        QPixmap pixmap = QPixmap::fromImage(
            image.scaled(QSize(kLogoSide, kLogoSide) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        logo_->setPixmap(pixmap);
        logo_->setAlignment(Qt::AlignCenter);
        logo_->setVisible(true);
    }
    logo_->setAccessibleName(loc::tr("Corvelin-Logo"));
    company_->setText(loc::tr("Corvelin"));
    product_->setText(loc::tr("Parlenta"));
#ifdef Q_OS_MACOS
    description_->setText(loc::tr("Lokale Transkription mit whisper.cpp (Metal / Neural Engine)"));
#else
    description_->setText(loc::tr("Lokale Transkription mit whisper.cpp"));
#endif
    version_->setText(loc::format("Version %@", {version()}));
    footer_->setText(loc::tr("© 2026 Corvelin. Alle Rechte vorbehalten."));
}

void AboutView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        if (event->type() == QEvent::PaletteChange) {
            Style::applyTone(description_, Style::Tone::Secondary);
            Style::applyTone(version_, Style::Tone::Secondary);
            Style::applyTone(footer_, Style::Tone::Secondary);
        }
        refresh();
    }
    QWidget::changeEvent(event);
}

void AboutView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh(); // the logo for this screen's pixel ratio, read anew
}
