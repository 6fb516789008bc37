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
    , row_(new QHBoxLayout(this))
    , group_(new QButtonGroup(this))
{
    row_->setContentsMargins(kTrackPadding, kTrackPadding, kTrackPadding, kTrackPadding);
    row_->setSpacing(2);
    group_->setExclusive(true);
    setMaximumWidth(kMaxWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(group_, &QButtonGroup::idClicked, this, [this](int index) {
        if (index >= 0 && index < segments_.size())
            emit valueChosen(segments_.at(index).value);
    });
}

void SegmentedPicker::setSegments(const QList<Segment>& segments, qint64 checkedValue)
{
    segments_ = segments;
    while (buttons_.size() > segments.size()) {
        QToolButton* button = buttons_.takeLast();
        group_->removeButton(button);
        button->deleteLater();
    }
    while (buttons_.size() < segments.size()) {
        auto* button = new SegmentButton(this);
        group_->addButton(button, int(buttons_.size()));
        row_->addWidget(button, 1);
        buttons_.append(button);
    }
    bool anyChecked = false;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        QToolButton* button = buttons_.at(i);
        button->setText(segments.at(i).label);
        button->setAccessibleName(segments.at(i).label);
        const bool checked = segments.at(i).value == checkedValue;
        anyChecked = anyChecked || checked;
        if (checked)
            button->setChecked(true);
    }
    if (!anyChecked) {
        // An exclusive group keeps one button checked; lift that for a moment.
        group_->setExclusive(false);
        for (QToolButton* button : std::as_const(buttons_))
            button->setChecked(false);
        group_->setExclusive(true);
    }
    updateGeometry();
    update();
}

QSize SegmentedPicker::sizeHint() const
{
    int width = 2 * kTrackPadding;
    int height = 0;
    for (const QToolButton* button : buttons_) {
        width += button->sizeHint().width() + row_->spacing();
        height = std::max(height, button->sizeHint().height());
    }
    // The segments share the track evenly: at least 90 each, 360 at most.
    width = std::clamp(std::max(width, int(buttons_.size()) * 90), 0, kMaxWidth);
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
