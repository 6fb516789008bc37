#include "mainwindow.h"

#include "alertstyle.h"
#include "appmodel.h"
#include "detailpane.h"
#include "localized.h"
#include "onboardingwizard.h"
#include "recordsheet.h"
#include "settingssheet.h"
#include "sidebar.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Shows a sheet over the window; it is deleted once it has closed.
void present(QDialog* sheet)
{
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open(); // window-modal, like a sheet
}

} // namespace

MainWindow::MainWindow(AppModel& model, QWidget* parent)
    : QMainWindow(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("MainWindow"));
    setUnifiedTitleAndToolBarOnMac(true);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(1);
    sidebar_ = new Sidebar(model_, splitter_);
    sidebar_->setMinimumWidth(kSidebarMinimumWidth);
    sidebar_->setMaximumWidth(kSidebarMaximumWidth);
    detailPane_ = new DetailPane(model_, splitter_);
    splitter_->addWidget(sidebar_);
    splitter_->addWidget(detailPane_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({kSidebarIdealWidth, 1100 - kSidebarIdealWidth});
    splitter_->setMinimumSize(kMinimumContentWidth, kMinimumContentHeight);
    setCentralWidget(splitter_);
    resize(1100, 720);

    connect(detailPane_, &DetailPane::helpRequested, this, &MainWindow::helpRequested);
    connect(&model_, &AppModel::errorMessageChanged, this, &MainWindow::syncErrorAlert);
    connect(&model_, &AppModel::showSettingsChanged, this, &MainWindow::syncSettings);
    connect(&model_, &AppModel::showRecorderChanged, this, &MainWindow::syncRecorder);
    connect(&model_, &AppModel::showOnboardingChanged, this, &MainWindow::syncOnboarding);

    retranslate();
    // The first-run wizard may be due at start; the sheets open once the
    // window is on screen.
    QMetaObject::invokeMethod(
        this,
        [this] {
            syncOnboarding();
            syncSettings();
            syncRecorder();
            syncErrorAlert();
        },
        Qt::QueuedConnection);
}

MainWindow::~MainWindow() = default;

void MainWindow::retranslate()
{
    setWindowTitle(loc::tr("Parlenta"));
    if (errorAlert_) {
        errorAlert_->setWindowTitle(loc::tr("Fehler"));
        if (QAbstractButton* ok = errorAlert_->escapeButton()) {
            ok->setText(loc::tr("OK"));
            ok->setAccessibleName(ok->text());
        }
    }
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Quitting would end a recording the user has not stopped: only its own
    // buttons end it.
    if (model_.recordingRunning()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// --- the error alert ---

void MainWindow::syncErrorAlert()
{
    const std::optional<QString> message = model_.errorMessage();
    if (!message) {
        if (errorAlert_)
            errorAlert_->done(QMessageBox::Ok);
        return;
    }
    if (!errorAlert_) {
        // In front of a sheet that is open, else over the window.
        QWidget* host = this;
        for (QDialog* sheet : {settingsSheet_.data(), onboardingSheet_.data(), recorderSheet_.data()}) {
            if (sheet && sheet->isVisible())
                host = sheet;
        }
        auto* alert = new QMessageBox(host);
        alert->setObjectName(QStringLiteral("ErrorAlert"));
        alert->setTextFormat(Qt::PlainText); // messages carry file names and server texts
        QPushButton* ok = alert->addButton(QString(), QMessageBox::RejectRole);
        alert->setDefaultButton(ok);
        alert->setEscapeButton(ok);
        AlertStyle::apply(alert);
        connect(alert, &QMessageBox::finished, this, [this, alert] {
            if (errorAlert_ == alert)
                errorAlert_ = nullptr;
            // Any dismissal (the button, Escape) clears the message.
            if (model_.errorMessage())
                model_.setErrorMessage(std::nullopt);
        });
        // Closing its sheet takes the alert with it: show the message again.
        connect(alert, &QObject::destroyed, this,
                [this] { QMetaObject::invokeMethod(this, &MainWindow::syncErrorAlert, Qt::QueuedConnection); });
        errorAlert_ = alert;
        retranslate();
        alert->setText(*message);
        present(alert);
        return;
    }
    // A later message replaces the shown one in place.
    errorAlert_->setText(*message);
}

// --- the sheets ---

void MainWindow::syncSettings()
{
    if (!model_.showSettings()) {
        if (settingsSheet_)
            settingsSheet_->reject();
        return;
    }
    if (settingsSheet_)
        return;
    auto* sheet = new SettingsSheet(model_, this);
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (settingsSheet_ == sheet)
            settingsSheet_ = nullptr;
        if (model_.showSettings())
            model_.setShowSettings(false);
    });
    settingsSheet_ = sheet;
    present(sheet);
}

void MainWindow::syncRecorder()
{
    if (!model_.showRecorder()) {
        if (recorderSheet_)
            recorderSheet_->reject();
        return;
    }
    if (recorderSheet_)
        return;
    auto* sheet = new RecordSheet(model_, this);
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (recorderSheet_ == sheet)
            recorderSheet_ = nullptr;
        if (model_.showRecorder())
            model_.setShowRecorder(false);
    });
    recorderSheet_ = sheet;
    present(sheet);
}

void MainWindow::syncOnboarding()
{
    if (!model_.showOnboarding()) {
        if (onboardingSheet_)
            onboardingSheet_->done(QDialog::Accepted);
        return;
    }
    if (onboardingSheet_)
        return;
    auto* sheet = new OnboardingWizard(model_, this);
    // Only the wizard's own buttons end it.
    sheet->installEventFilter(this);
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (onboardingSheet_ == sheet)
            onboardingSheet_ = nullptr;
        if (model_.showOnboarding())
            model_.setShowOnboarding(false);
    });
    onboardingSheet_ = sheet;
    present(sheet);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == onboardingSheet_ && onboardingSheet_) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape || key->matches(QKeySequence::Cancel))
                return true;
        } else if (event->type() == QEvent::Close && event->spontaneous()) {
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
