#include "segmentedpicker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kTrackPadding = 2;
constexpr qreal kTrackRadius = 7.0;
constexpr qreal kSegmentRadius = 5.5;
constexpr int kMaxWidth = 360;

// One segment: its text centred; the raised look of the chosen segment and
// the hover tint are painted here, the track by the picker.
class SegmentButton final : public QToolButton {
public:
    explicit SegmentButton(QWidget* parent)
        : QToolButton(parent)
    {
        setCheckable(true);
        setAutoRaise(true);
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 24, metrics.height() + 8};
    }
    QSize minimumSizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {std::min(metrics.horizontalAdvance(text()) + 12, 48), metrics.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPalette& p = palette();
        if (isChecked()) {
            QColor shadow = p.color(QPalette::WindowText);
            shadow.setAlphaF(0.10f);
            QPainterPath outline;
            outline.addRoundedRect(area, kSegmentRadius, kSegmentRadius);
            painter.fillPath(outline, shadow);
            QPainterPath face;
            face.addRoundedRect(area.adjusted(0.5, 0.5, -0.5, -1.0), kSegmentRadius, kSegmentRadius);
            painter.fillPath(face, p.color(QPalette::Base));
        } else if (underMouse() && isEnabled()) {
            QColor hover = p.color(QPalette::WindowText);
            hover.setAlphaF(0.05f);
            QPainterPath face;
            face.addRoundedRect(area, kSegmentRadius, kSegmentRadius);
            painter.fillPath(face, hover);
        }
        if (hasFocus()) {
            QPen pen(p.color(QPalette::Highlight), 1.5);
            painter.setPen(pen);
            painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), kSegmentRadius, kSegmentRadius);
        }
        QFont f = font();
        if (isChecked())
            f.setWeight(QFont::DemiBold);
        painter.setFont(f);
        QColor text = p.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
        if (!isChecked())
            text.setAlphaF(0.8f);
        painter.setPen(text);
        const QString shown = QFontMetrics(f).elidedText(this->text(), Qt::ElideRight, width() - 8);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
};

} // namespace

SegmentedPicker::SegmentedPicker(QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_group(new QButtonGroup(this))
{
    m_row->setContentsMargins(kTrackPadding, kTrackPadding, kTrackPadding, kTrackPadding);
    m_row->setSpacing(2);
    m_group->setExclusive(true);
    setMaximumWidth(kMaxWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int index) {
        if (index >= 0 && index < m_segments.size())
            emit valueChosen(m_segments.at(index).value);
    });
}

void SegmentedPicker::setSegments(const QList<Segment>& segments, qint64 checkedValue)
{
    m_segments = segments;
    while (m_buttons.size() > segments.size()) {
        QToolButton* button = m_buttons.takeLast();
        m_group->removeButton(button);
        button->deleteLater();
    }
    while (m_buttons.size() < segments.size()) {
        auto* button = new SegmentButton(this);
        m_group->addButton(button, int(m_buttons.size()));
        m_row->addWidget(button, 1);
        m_buttons.append(button);
    }
    bool anyChecked = false;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        QToolButton* button = m_buttons.at(i);
        button->setText(segments.at(i).label);
        button->setAccessibleName(segments.at(i).label);
        const bool checked = segments.at(i).value == checkedValue;
        anyChecked = anyChecked || checked;
        if (checked)
            button->setChecked(true);
    }
    if (!anyChecked) {
        // An exclusive group keeps one button checked; lift that for a moment.
        m_group->setExclusive(false);
        for (QToolButton* button : std::as_const(m_buttons))
            button->setChecked(false);
        m_group->setExclusive(true);
    }
    updateGeometry();
    update();
}

QSize SegmentedPicker::sizeHint() const
{
    int width = 2 * kTrackPadding;
    int height = 0;
    for (const QToolButton* button : m_buttons) {
        width += button->sizeHint().width() + m_row->spacing();
        height = std::max(height, button->sizeHint().height());
    }
    // The segments share the track evenly: at least 90 each, 360 at most.
    width = std::clamp(std::max(width, int(m_buttons.size()) * 90), 0, kMaxWidth);
    return {width, height + 2 * kTrackPadding};
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.07f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kTrackRadius, kTrackRadius);
    painter.fillPath(path, track);
}
