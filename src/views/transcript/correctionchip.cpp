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
    , m_rule(rule)
    , m_from(new QLabel(this))
    , m_arrow(new QLabel(this))
    , m_to(new QLabel(this))
    , m_remove(new QToolButton(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 6, 3);
    row->setSpacing(4);

    const QFont caption = Style::font(Style::TextRole::Caption);
    QFont struck = caption;
    struck.setStrikeOut(true);
    m_from->setFont(struck);
    m_to->setFont(caption);
    for (QLabel* label : {m_from, m_to}) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    m_from->setText(rule.from);
    m_to->setText(rule.to);

    m_remove->setAutoRaise(true);
    m_remove->setIconSize(QSize(13, 13));
    m_remove->setCursor(Qt::PointingHandCursor);
    m_remove->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
    m_remove->setFocusPolicy(Qt::TabFocus);

    row->addWidget(m_from, 0, Qt::AlignVCenter);
    row->addWidget(m_arrow, 0, Qt::AlignVCenter);
    row->addWidget(m_to, 0, Qt::AlignVCenter);
    row->addWidget(m_remove, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(m_remove, &QToolButton::clicked, this, [this] { emit removeRequested(m_rule.id); });
    updateLook();
    retranslate();
}

void CorrectionChip::updateLook()
{
    Style::applyTone(m_from, Style::Tone::Secondary);
    const QColor secondary = Style::colour(Style::Tone::Secondary, palette());
    const int arrowSide = std::max(8, QFontMetrics(Style::font(Style::TextRole::Caption2)).height() - 2);
    m_arrow->setPixmap(
        Symbols::pixmap(Symbol::ArrowForward, QSize(arrowSide, arrowSide), secondary, devicePixelRatioF()));
    m_remove->setIcon(Symbols::tintedIcon(Symbol::XmarkCircleFill, secondary));
}

void CorrectionChip::retranslate()
{
    setAccessibleName(m_rule.from + QStringLiteral(" \u2192 ") + m_rule.to);
    m_arrow->setAccessibleName(loc::tr("wird zu"));
    m_remove->setToolTip(loc::tr("Korrektur entfernen"));
    m_remove->setAccessibleName(loc::tr("Korrektur entfernen"));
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
