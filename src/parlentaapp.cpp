#include "parlentaapp.h"

#include "aboutview.h"
#include "appmodel.h"
#include "filedialogs.h"
#include "helpview.h"
#include "keychainstore.h"
#include "localized.h"
#include "mainwindow.h"
#include "microphoneaccess.h"
#include "modelstore.h"
#include "pcmcapture.h"
#include "smoother.h"
#include "speakerdetection.h"
#include "whisperengine.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QWidget>

namespace {

// Room for the sidebar at its ideal width beside the whole text column.
constexpr int kHelpWindowWidth = 960;
constexpr int kHelpWindowHeight = 640;

// The help command answers the platform's help key and Ctrl+? everywhere.
QList<QKeySequence> helpShortcuts()
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::HelpContents);
    const QKeySequence ctrlQuestion(Qt::CTRL | Qt::Key_Question);
    if (!keys.contains(ctrlQuestion))
        keys.append(ctrlQuestion);
    return keys;
}

} // namespace

ParlentaApp::ParlentaApp(QObject* parent)
    : QObject(parent)
{
    // The one settings object: every service that reads settings is handed it
    // (or what it reads from it) here.
    settings_ = std::make_unique<QSettings>(QStringLiteral("Quendel"), QStringLiteral("Parlenta"));
    modelStore_ = std::make_unique<ModelStore>(*settings_);
    keychain_ = std::make_unique<KeychainStore>();
    openChooser_ = std::make_unique<FileDialogOpenChooser>();
    saveChooser_ = std::make_unique<FileDialogSaveChooser>();
    microphone_ = std::make_unique<SystemMicrophoneAccess>();
    history_ = std::make_unique<History>();
    smoother_ = std::make_unique<Smoother>(AIEndpoints::fromSettings(*settings_));
    SpeakerDetection::Dependencies speakerParts;
    speakerParts.config = [store = modelStore_.get(), settings = settings_.get()] {
        DiarizationModels::Config config = DiarizationModels::Config::fromSettings(*settings);
        config.dir = store->modelsDir();
        return config;
    };
    speakerDetection_ = std::make_unique<SpeakerDetection>(std::move(speakerParts));

    AppModel::Services services;
    services.modelStore = modelStore_.get();
    services.keychain = keychain_.get();
    services.settings = settings_.get();
    services.openChooser = openChooser_.get();
    services.saveChooser = saveChooser_.get();
    services.microphone = microphone_.get();
    services.history = history_.get();
    services.smoother = smoother_.get();
    services.speakerDetection = speakerDetection_.get();
    services.interview.capture = createSystemPcmCapture;
    services.interview.loadModel
        = [](const QString& model) { return std::make_shared<WhisperEngine::Recognizer>(model); };
    model_ = std::make_unique<AppModel>(services);

    mainWindow_ = std::make_unique<MainWindow>(*model_);
    openChooser_->setParent(mainWindow_.get());
    saveChooser_->setParent(mainWindow_.get());
    connect(mainWindow_.get(), &MainWindow::helpRequested, this,
            [this] { openWindow(QString::fromLatin1(kHelpWindowId)); });

    buildMenus();
    connect(model_.get(), &AppModel::appLanguageChanged, this, &ParlentaApp::applyLanguage);
    applyLanguage();
}

ParlentaApp::~ParlentaApp()
{
    // The windows go before the model they show.
    delete aboutWindow_.data();
    delete helpWindow_.data();
    mainWindow_.reset();
    model_.reset();
}

void ParlentaApp::show()
{
    mainWindow_->show();
}

void ParlentaApp::buildMenus()
{
    QMenuBar* bar = mainWindow_->menuBar();
#ifndef Q_OS_MACOS
    // macOS has its own application menu; elsewhere a leading menu takes its place.
    appMenu_ = bar->addMenu(QString());
#endif
    helpMenu_ = bar->addMenu(QString());

    helpAction_ = new QAction(this);
    helpAction_->setShortcuts(helpShortcuts());
    helpAction_->setShortcutContext(Qt::ApplicationShortcut);
    connect(helpAction_, &QAction::triggered, this, [this] { openWindow(QString::fromLatin1(kHelpWindowId)); });
    helpMenu_->addAction(helpAction_);

    aboutAction_ = new QAction(this);
    aboutAction_->setMenuRole(QAction::AboutRole); // the application menu's About item on macOS
    connect(aboutAction_, &QAction::triggered, this, [this] { openWindow(QString::fromLatin1(kAboutWindowId)); });
    if (appMenu_) {
        appMenu_->addAction(aboutAction_);
        appMenu_->addSeparator();
        quitAction_ = new QAction(this);
        quitAction_->setMenuRole(QAction::QuitRole);
        quitAction_->setShortcuts(QKeySequence::Quit);
        connect(quitAction_, &QAction::triggered, mainWindow_.get(), &QWidget::close);
        appMenu_->addAction(quitAction_);
    } else {
        helpMenu_->addAction(aboutAction_);
    }

    // The shortcut also works while the main window is hidden behind another.
    mainWindow_->addAction(helpAction_);
}

QWidget* ParlentaApp::window(const QString& id) const
{
    if (id == QLatin1String(kAboutWindowId))
        return aboutWindow_;
    if (id == QLatin1String(kHelpWindowId))
        return helpWindow_;
    return nullptr;
}

void ParlentaApp::openWindow(const QString& id)
{
    QPointer<QWidget>* slot = nullptr;
    if (id == QLatin1String(kAboutWindowId))
        slot = &aboutWindow_;
    else if (id == QLatin1String(kHelpWindowId))
        slot = &helpWindow_;
    if (!slot)
        return;

    if (!*slot) {
        // A fresh window for each opening: the help starts without a selection.
        QWidget* window = nullptr;
        if (id == QLatin1String(kAboutWindowId)) {
            window = new AboutView;
            window->setObjectName(QStringLiteral("AboutWindow"));
        } else {
            window = new HelpView(*model_);
            window->setObjectName(QStringLiteral("HelpWindow"));
            window->resize(kHelpWindowWidth, kHelpWindowHeight);
        }
        window->setWindowFlag(Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setAttribute(Qt::WA_QuitOnClose, false); // closing the main window ends the program
        window->addAction(helpAction_);
        *slot = window;
        applyLanguage();
    }
    QWidget* window = *slot;
    window->show();
    window->raise();
    window->activateWindow();
}

void ParlentaApp::applyLanguage()
{
    const QLocale locale = model_->appLocale();
    mainWindow_->setLocale(locale);
    if (appMenu_)
        appMenu_->setTitle(loc::tr("Parlenta"));
    if (quitAction_)
        quitAction_->setText(loc::tr("Beenden"));
    helpMenu_->setTitle(loc::tr("Hilfe"));
    helpAction_->setText(loc::tr("Parlenta-Hilfe"));
    aboutAction_->setText(loc::tr("Über Corvelin…"));
    if (aboutWindow_) {
        aboutWindow_->setLocale(locale);
        aboutWindow_->setWindowTitle(loc::tr("Über Corvelin"));
    }
    if (helpWindow_) {
        helpWindow_->setLocale(locale);
        helpWindow_->setWindowTitle(loc::tr("Hilfe"));
    }
}
