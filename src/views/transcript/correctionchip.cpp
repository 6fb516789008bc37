#include "correctionchip.h"

#include "localized.h"
#include "style.h"
#include "symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

CorrectionChip::CorrectionChip(const Correction& rule, QWidget* parent)
    : QWidget(parent)
    , rule_(rule)
    , from_(new QLabel(this))
    , arrow_(new QLabel(this))
    , to_(new QLabel(this))
    , remove_(new QToolButton(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 6, 3);
    row->setSpacing(4);

    const QFont caption = Style::font(Style::TextRole::Caption);
    QFont struck = caption;
    struck.setStrikeOut(true);
    from_->setFont(struck);
    to_->setFont(caption);
    for (QLabel* label : {from_, to_}) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    from_->setText(rule.from);
    to_->setText(rule.to);

    remove_->setAutoRaise(true);
    remove_->setIconSize(QSize(13, 13));
    remove_->setCursor(Qt::PointingHandCursor);
    remove_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
    remove_->setFocusPolicy(Qt::TabFocus);

    row->addWidget(from_, 0, Qt::AlignVCenter);
    row->addWidget(arrow_, 0, Qt::AlignVCenter);
    row->addWidget(to_, 0, Qt::AlignVCenter);
    row->addWidget(remove_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(remove_, &QToolButton::clicked, this, [this] { emit removeRequested(rule_.id); });
    updateLook();
    retranslate();
}

void CorrectionChip::updateLook()
{
    Style::applyTone(from_, Style::Tone::Secondary);
    const QColor secondary = Style::colour(Style::Tone::Secondary, palette());
    const int arrowSide = std::max(8, QFontMetrics(Style::font(Style::TextRole::Caption2)).height() - 2);
    arrow_->setPixmap(
        Symbols::pixmap(Symbol::ArrowForward, QSize(arrowSide, arrowSide), secondary, devicePixelRatioF()));
    remove_->setIcon(Symbols::tintedIcon(Symbol::XmarkCircleFill, secondary));
}

void CorrectionChip::retranslate()
{
    setAccessibleName(rule_.from + QStringLiteral(" \u2192 ") + rule_.to);
    arrow_->setAccessibleName(loc::tr("wird zu"));
    remove_->setToolTip(loc::tr("Korrektur entfernen"));
    remove_->setAccessibleName(loc::tr("Korrektur entfernen"));
}

void CorrectionChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = Style::colour(Style::Tone::CorrectionMark, palette());
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
    painter.fillPath(capsule, fill);
}

void CorrectionChip::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange)
        updateLook();
}
