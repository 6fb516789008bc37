#include "detailpane.h"

#include "alertstyle.h"
#include "appmodel.h"
#include "busyview.h"
#include "dropzone.h"
#include "interviewview.h"
#include "localized.h"
#include "resultview.h"
#include "style.h"
#include "symbols.h"
#include "transcribesetupview.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QAction* makeAction(QToolBar* bar, const QString& symbol)
{
    auto* action = new QAction(Symbols::icon(symbol), QString(), bar);
    bar->addAction(action);
    return action;
}

} // namespace

DetailPane::DetailPane(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("DetailPane"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("DetailToolBar"));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setIconSize(QSize(20, 20));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar_->setContentsMargins(6, 2, 6, 2);

    // Navigation: at the leading edge.
    newAction_ = makeAction(toolBar_, Symbol::SquareAndPencil);
    deleteAction_ = makeAction(toolBar_, Symbol::Trash);
    auto* gap = new QWidget(toolBar_);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar_->addWidget(gap);
    // Primary actions, with their texts.
    interviewAction_ = makeAction(toolBar_, Symbol::Person2Wave2);
    recordAction_ = makeAction(toolBar_, Symbol::MicCircle);
    openAction_ = makeAction(toolBar_, Symbol::Folder);
    toolBar_->addSeparator();
    settingsAction_ = makeAction(toolBar_, Symbol::Gearshape);
    helpAction_ = makeAction(toolBar_, Symbol::QuestionmarkCircle);
    for (QAction* action : {interviewAction_, recordAction_, openAction_}) {
        if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    layout_->addWidget(toolBar_);

    connect(newAction_, &QAction::triggered, this, [this] {
        model_.setCurrent(std::nullopt);
        model_.setPending(std::nullopt);
    });
    connect(deleteAction_, &QAction::triggered, this, &DetailPane::confirmDelete);
    connect(interviewAction_, &QAction::triggered, &model_, &AppModel::stageInterview);
    connect(recordAction_, &QAction::triggered, &model_, &AppModel::stageRecording);
    connect(openAction_, &QAction::triggered, &model_, &AppModel::openPanel);
    connect(settingsAction_, &QAction::triggered, &model_, [this] { model_.setShowSettings(true); });
    connect(helpAction_, &QAction::triggered, this, &DetailPane::helpRequested);

    for (auto signal : {&AppModel::interviewActiveChanged, &AppModel::busyChanged, &AppModel::pendingChanged,
                        &AppModel::currentChanged}) {
        connect(&model_, signal, this, &DetailPane::scheduleChoice);
        connect(&model_, signal, this, &DetailPane::updateActions);
    }
    connect(&model_, &AppModel::interviewRecordingChanged, this, &DetailPane::updateActions);

    retranslate();
    updateActions();
    chooseView();
}

void DetailPane::retranslate()
{
    newAction_->setText(loc::tr("Neu"));
    newAction_->setToolTip(loc::tr("Neue Transkription"));
    deleteAction_->setText(loc::tr("Löschen"));
    deleteAction_->setToolTip(loc::tr("Diese Transkription löschen"));
    interviewAction_->setText(loc::tr("Interview"));
    recordAction_->setText(loc::tr("Aufnehmen"));
    openAction_->setText(loc::tr("Datei öffnen"));
    settingsAction_->setText(loc::tr("Einstellungen"));
    helpAction_->setText(loc::tr("Hilfe"));
    for (QAction* action : toolBar_->actions()) {
        if (action->text().isEmpty())
            continue;
        if (QWidget* button = toolBar_->widgetForAction(action))
            button->setAccessibleName(action->text());
    }
    // Without a tooltip of their own the buttons show their text.
    for (QAction* action : {interviewAction_, recordAction_, openAction_, settingsAction_, helpAction_})
        action->setToolTip(action->text());
}

void DetailPane::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void DetailPane::paintEvent(QPaintEvent*)
{
    // The content on the base colour, a hairline under the toolbar.
    QPainter painter(this);
    const int below = toolBar_->geometry().bottom() + 1;
    painter.fillRect(QRect(0, below, width(), height() - below), palette().color(QPalette::Base));
    painter.fillRect(QRect(0, below, width(), 1), Style::colour(Style::Tone::Divider, palette()));
}

void DetailPane::updateActions()
{
    const bool busy = model_.isBusy();
    const bool hasCurrent = model_.currentId().has_value();
    const bool hasPending = model_.pending().has_value();
    newAction_->setEnabled(!busy && (hasCurrent || hasPending));
    deleteAction_->setEnabled(!busy && hasCurrent);
    const bool mayStage = model_.mayStage();
    interviewAction_->setEnabled(mayStage);
    recordAction_->setEnabled(mayStage);
    openAction_->setEnabled(mayStage);
}

void DetailPane::scheduleChoice()
{
    // One staging changes several fields in a row; the view is chosen once,
    // after all of them, and never while a handler of the old view still runs.
    if (choiceScheduled_)
        return;
    choiceScheduled_ = true;
    QMetaObject::invokeMethod(this, &DetailPane::chooseView, Qt::QueuedConnection);
}

void DetailPane::chooseView()
{
    choiceScheduled_ = false;
    Shown kind = Shown::DropZone;
    QString key;
    const std::optional<PendingItem> pending = model_.pending();
    const std::optional<QString> current = model_.currentId();
    if (model_.interviewActive()) {
        kind = Shown::Interview;
    } else if (model_.isBusy()) {
        kind = Shown::Busy;
    } else if (pending) {
        kind = Shown::Setup;
        key = pending->id.toString();
    } else if (current) {
        kind = Shown::Result;
        key = *current;
    }

    // The same entry stays in its view, which follows the entry's changes itself.
    if (view_ && kind == shown_ && key == shownKey_)
        return;

    if (view_) {
        layout_->removeWidget(view_);
        view_->hide();
        view_->deleteLater();
        view_ = nullptr;
    }
    switch (kind) {
    case Shown::Interview:
        view_ = new InterviewView(model_, this);
        break;
    case Shown::Busy:
        view_ = new BusyView(model_, this);
        break;
    case Shown::Setup:
        view_ = new TranscribeSetupView(model_, *pending, this);
        break;
    case Shown::Result:
        view_ = new ResultView(model_, *current, this);
        break;
    case Shown::DropZone:
    case Shown::Nothing:
        kind = Shown::DropZone;
        view_ = new DropZone(model_, this);
        break;
    }
    shown_ = kind;
    shownKey_ = key;
    layout_->addWidget(view_, 1);
    view_->show();
}

void DetailPane::confirmDelete()
{
    if (deleteConfirm_)
        return;
    auto* box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(loc::tr("Transkription löschen?"));
    box->setTextFormat(Qt::RichText); // our own key, in bold
    box->setText(QStringLiteral("<b>") + loc::tr("Transkription löschen?").toHtmlEscaped() + QStringLiteral("</b>"));
    box->setInformativeText(loc::tr("Aufnahme und Transkript werden dauerhaft entfernt."));
    QPushButton* remove = box->addButton(loc::tr("Löschen"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(loc::tr("Abbrechen"), QMessageBox::RejectRole);
    remove->setAccessibleName(remove->text());
    cancel->setAccessibleName(cancel->text());
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    AlertStyle::apply(box);
    deleteConfirm_ = box;
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        deleteConfirm_ = nullptr;
        if (box->clickedButton() != remove)
            return;
        // The entry current at the moment of confirming.
        if (const std::optional<HistoryItem> item = model_.current())
            model_.deleteItem(*item);
    });
    box->open();
}
