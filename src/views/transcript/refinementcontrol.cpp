#include "refinementcontrol.h"

#include "localized.h"
#include "menubutton.h"
#include "resultcontent.h"
#include "runningrow.h"
#include "style.h"
#include "symbols.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace {

constexpr int kIconSize = 16;

} // namespace

RefinementControl::RefinementControl(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    running_ = new RunningRow(this);
    layout->addWidget(running_, 0, Qt::AlignVCenter);

    button_ = new MenuButton(this);
    button_->setIconSize(QSize(kIconSize, kIconSize));
    button_->setAutoDefault(false);
    button_->setCursor(Qt::PointingHandCursor);
    menu_ = new QMenu(button_);
    for (const qint64 level : ResultContent::kRefinementLevels) {
        QAction* action = menu_->addAction(QString());
        connect(action, &QAction::triggered, this, [this, level] { emit levelChosen(level); });
        actions_.append(action);
    }
    button_->setMenu(menu_);
    layout->addWidget(button_, 0, Qt::AlignVCenter);

    redraw();
}

void RefinementControl::setState(std::optional<qint64> runningLevel, const QList<qint64>& storedLevels, bool hasKey)
{
    runningLevel_ = runningLevel;
    storedLevels_ = storedLevels;
    hasKey_ = hasKey;
    redraw();
}

void RefinementControl::redraw()
{
    running_->setVisible(runningLevel_.has_value());
    button_->setVisible(!runningLevel_);
    if (runningLevel_)
        running_->setText(ResultContent::refiningLabel(*runningLevel_));

    const QString title = loc::tr("KI-Überarbeitung");
    button_->setText(title);
    button_->setAccessibleName(title);
    menu_->setAccessibleName(title);
    button_->setEnabled(hasKey_);
    if (hasKey_)
        button_->setToolTip(loc::tr(
            "Stufe 1: schonend · Stufe 2: gründlich, Reihenfolge bleibt · Stufe 3: komplett neu, auch chronologisch"));
    else
        button_->setToolTip(loc::tr("API-Key nötig (Einstellungen)"));

    const QColor ink = palette().color(QPalette::ButtonText);
    button_->setIcon(Symbols::tintedIcon(Symbol::WandAndStars, ink));
    const QList<ResultContent::RefinementEntry> entries = ResultContent::refinementEntries(storedLevels_);
    for (qsizetype i = 0; i < entries.size() && i < actions_.size(); ++i) {
        QAction* action = actions_.at(i);
        action->setText(entries.at(i).label);
        action->setIcon(Symbols::tintedIcon(entries.at(i).stored ? Symbol::Checkmark : Symbol::Sparkles, ink));
    }
}

void RefinementControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        redraw();
}
