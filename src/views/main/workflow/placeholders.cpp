#include "placeholders.h"

#include "appmodel.h"
#include "localized.h"
#include "style.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RecorderPlaceholder::RecorderPlaceholder(QWidget* parent)
    : QDialog(parent)
{
    setFixedSize(420, 300);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    buttons_ = new QDialogButtonBox(this);
    cancel_ = buttons_->addButton(QString(), QDialogButtonBox::RejectRole);
    cancel_->setAutoDefault(false);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    retranslate();
}

void RecorderPlaceholder::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void RecorderPlaceholder::retranslate()
{
    setWindowTitle(loc::tr("Aufnahme"));
    cancel_->setText(loc::tr("Abbrechen"));
    cancel_->setAccessibleName(cancel_->text());
}

InterviewPlaceholder::InterviewPlaceholder(AppModel& model, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    title_ = new QLabel(this);
    title_->setAlignment(Qt::AlignCenter);
    Style::applyFont(title_, Style::TextRole::Title3);
    layout->addWidget(title_);
    cancel_ = new QPushButton(this);
    cancel_->setAutoDefault(false);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(cancel_, &QPushButton::clicked, &model, [&model] { model.setInterviewActive(false); });
    retranslate();
}

void InterviewPlaceholder::retranslate()
{
    title_->setText(loc::tr("Interview"));
    cancel_->setText(loc::tr("Abbrechen"));
    cancel_->setAccessibleName(cancel_->text());
}

void InterviewPlaceholder::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
