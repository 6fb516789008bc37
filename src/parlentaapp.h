#pragma once
// The application: creates the services in one place (the settings, and from
// them the model store, the AI passes and the speaker detection; the history,
// the keychain, the microphone access, the real open and save panels), the one
// AppModel that lives as long as the program, the main window, and the single
// about and help windows, which open on request and come to the front when
// asked for again. It adds the two menu commands "Über Corvelin…" (with "Beenden"
// in a leading "Parlenta" menu where the platform has no application menu)
// and "Parlenta-Hilfe", and gives every window the locale of the app language.
// GUI thread only; made once by main().

#include <QObject>
#include <QPointer>

#include <memory>

class AppModel;
class FileDialogOpenChooser;
class FileDialogSaveChooser;
class History;
class KeychainStore;
class SpeakerDetection;
class SystemMicrophoneAccess;
class MainWindow;
class ModelStore;
class QAction;
class QMenu;
class QSettings;
class QWidget;
class Smoother;

class ParlentaApp : public QObject {
    Q_OBJECT
public:
    // Identifiers of the single windows.
    static constexpr const char* kAboutWindowId = "about";
    static constexpr const char* kHelpWindowId = "help";

    explicit ParlentaApp(QObject* parent = nullptr);
    ~ParlentaApp() override;

    AppModel& model() { return *model_; }
    MainWindow& mainWindow() { return *mainWindow_; }
    QAction* aboutAction() const { return aboutAction_; }
    QAction* helpAction() const { return helpAction_; }

    // Shows the main window.
    void show();
    // Opens the window with the identifier "about" or "help", or brings the
    // open one to the front.
    void openWindow(const QString& id);
    // The single window by identifier, or null before it was first opened.
    QWidget* window(const QString& id) const;

private:
    void buildMenus();
    void applyLanguage();

    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<ModelStore> modelStore_;
    std::unique_ptr<KeychainStore> keychain_;
    std::unique_ptr<FileDialogOpenChooser> openChooser_;
    std::unique_ptr<FileDialogSaveChooser> saveChooser_;
    std::unique_ptr<SystemMicrophoneAccess> microphone_;
    std::unique_ptr<History> history_; // outlives the model
    std::unique_ptr<Smoother> smoother_;
    std::unique_ptr<SpeakerDetection> speakerDetection_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<MainWindow> mainWindow_;
    QPointer<QWidget> aboutWindow_;
    QPointer<QWidget> helpWindow_;
    QAction* aboutAction_ = nullptr;
    QAction* helpAction_ = nullptr;
    QMenu* appMenu_ = nullptr; // the leading menu where the platform has no application menu
    QMenu* helpMenu_ = nullptr;
    QAction* quitAction_ = nullptr;
};
