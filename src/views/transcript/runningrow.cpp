#include "runningrow.h"

#include "activityspinner.h"
#include "style.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int kSpacing = 6;
constexpr int kSpinnerSize = 14;

} // namespace

RunningRow::RunningRow(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    spinner_ = new ActivitySpinner(kSpinnerSize, this);
    row->addWidget(spinner_, 0, Qt::AlignVCenter);
    label_ = Style::makeLabel(Style::TextRole::Caption, Style::Tone::Secondary, this);
    row->addWidget(label_, 0, Qt::AlignVCenter);
}

void RunningRow::setText(const QString& text)
{
    label_->setText(text);
    label_->setAccessibleName(text);
    setAccessibleName(text);
    spinner_->setAccessibleName(text);
}

void RunningRow::addTrailing(QWidget* widget)
{
    widget->setParent(this);
    static_cast<QHBoxLayout*>(layout())->addWidget(widget, 0, Qt::AlignVCenter);
}
