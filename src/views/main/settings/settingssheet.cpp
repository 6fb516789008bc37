#include "settingssheet.h"

#include "aimodels.h"
#include "appmodel.h"
#include "divider.h"
#include "keyfield.h"
#include "localized.h"
#include "picker.h"
#include "style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Style;

namespace {

// The system choice of the app-language picker names this platform.
QString systemLanguageText()
{
#ifdef Q_OS_MACOS
    return loc::tr("System (macOS)");
#else
    return loc::tr("System (Linux)");
#endif
}

} // namespace

struct SettingsSheet::SectionWidgets {
    QLabel* title = nullptr;
    QLabel* modelsHeading = nullptr;
    QLabel* modelsCaption = nullptr;
    QLabel* aiHeading = nullptr;
    QLabel* aiCaption = nullptr;
    KeyField* anthropic = nullptr;
    KeyField* openai = nullptr;
    QLabel* activeHeading = nullptr;
    QComboBox* aiPicker = nullptr;
    QLabel* keyWarning = nullptr;
    QLabel* languageHeading = nullptr;
    QComboBox* languagePicker = nullptr;
    QLabel* betaHeading = nullptr;
    QCheckBox* liveSpeakers = nullptr;
    QLabel* betaCaption = nullptr;
    QPushButton* close = nullptr;
    QPushButton* save = nullptr;
};

SettingsSheet::SettingsSheet(AppModel& model, QWidget* parent)
    : QDialog(parent)
    , model_(model)
    , widgets_(std::make_unique<SectionWidgets>())
{
    SectionWidgets& p = *widgets_;
    setObjectName(QStringLiteral("settingsSheet"));
    setFixedSize(560, 720);
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header.
    auto* header = Style::row(0, QMargins(24, 24, 24, 12));
    p.title = makeLabel(TextRole::Title2, Tone::Primary, this, false, true);
    header->addWidget(p.title);
    header->addStretch(1);
    root->addLayout(header);

    // Scrolling content.
    auto* scroll = verticalScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(24, 0, 24, 16);
    sections->setSpacing(20);

    // Models.
    auto* models = new QVBoxLayout;
    models->setSpacing(8);
    p.modelsHeading = makeLabel(TextRole::Headline, Tone::Primary, content);
    p.modelsCaption = makeLabel(TextRole::Caption, Tone::Secondary, content, true);
    models->addWidget(p.modelsHeading);
    models->addWidget(p.modelsCaption);
    models->addWidget(SettingsParts::makeModelList(model_, content));
    sections->addLayout(models);
    sections->addWidget(new Divider(content));

    // AI.
    auto* ai = new QVBoxLayout;
    ai->setSpacing(10);
    p.aiHeading = makeLabel(TextRole::Headline, Tone::Primary, content);
    p.aiCaption = makeLabel(TextRole::Caption, Tone::Secondary, content, true);
    ai->addWidget(p.aiHeading);
    ai->addWidget(p.aiCaption);
    p.anthropic
        = new KeyField(QStringLiteral("Anthropic API-Key"), SettingsParts::anthropicPlaceholder(), true, 4, content);
    p.anthropic->setObjectName(QStringLiteral("anthropicKeyField"));
    p.openai = new KeyField(QStringLiteral("OpenAI API-Key"), SettingsParts::openaiPlaceholder(), true, 4, content);
    p.openai->setObjectName(QStringLiteral("openaiKeyField"));
    ai->addWidget(p.anthropic);
    ai->addWidget(p.openai);
    auto* active = new QVBoxLayout;
    active->setSpacing(4);
    p.activeHeading = makeLabel(TextRole::Subheadline, Tone::Primary, content, false, true);
    p.aiPicker = new Picker(content);
    p.aiPicker->setObjectName(QStringLiteral("aiModelPicker"));
    p.aiPicker->setMaximumWidth(320);
    p.aiPicker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SettingsParts::fillAIModelChoices(p.aiPicker);
    p.keyWarning = makeLabel(TextRole::Caption, Tone::Orange, content, true);
    p.keyWarning->setObjectName(QStringLiteral("activeKeyWarning"));
    active->addWidget(p.activeHeading);
    active->addWidget(p.aiPicker, 0, Qt::AlignLeft);
    active->addWidget(p.keyWarning);
    ai->addLayout(active);
    sections->addLayout(ai);

    // App language (follows the AI section directly).
    auto* language = new QVBoxLayout;
    language->setSpacing(6);
    p.languageHeading = makeLabel(TextRole::Headline, Tone::Primary, content);
    p.languagePicker = new Picker(content);
    p.languagePicker->setObjectName(QStringLiteral("appLanguagePicker"));
    p.languagePicker->setMaximumWidth(280);
    p.languagePicker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    p.languagePicker->addItem(QString(), QStringLiteral("system"));
    p.languagePicker->addItem(QStringLiteral("Deutsch"), QStringLiteral("de"));
    p.languagePicker->addItem(QStringLiteral("English"), QStringLiteral("en"));
    p.languagePicker->addItem(QStringLiteral("Français"), QStringLiteral("fr"));
    p.languagePicker->addItem(QStringLiteral("Svenska"), QStringLiteral("sv"));
    language->addWidget(p.languageHeading);
    language->addWidget(p.languagePicker, 0, Qt::AlignLeft);
    sections->addLayout(language);
    sections->addWidget(new Divider(content));

    // Beta.
    auto* beta = new QVBoxLayout;
    beta->setSpacing(6);
    p.betaHeading = makeLabel(TextRole::Headline, Tone::Primary, content);
    p.liveSpeakers = new QCheckBox(content);
    p.liveSpeakers->setObjectName(QStringLiteral("liveSpeakersToggle"));
    p.betaCaption = makeLabel(TextRole::Caption, Tone::Secondary, content, true);
    beta->addWidget(p.betaHeading);
    beta->addWidget(p.liveSpeakers, 0, Qt::AlignLeft);
    beta->addWidget(p.betaCaption);
    sections->addLayout(beta);
    sections->addStretch(1);

    scroll->setWidget(content);
    root->addWidget(scroll, 1);
    root->addWidget(new Divider(this));

    // Footer.
    auto* footer = Style::row(style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal),
                              QMargins(16, 16, 16, 16));
    footer->addStretch(1);
    p.close = new QPushButton(this);
    p.close->setObjectName(QStringLiteral("closeButton"));
    p.close->setAutoDefault(false);
    p.save = new QPushButton(this);
    p.save->setObjectName(QStringLiteral("saveButton"));
    p.save->setDefault(true);
    footer->addWidget(p.close);
    footer->addWidget(p.save);
    root->addLayout(footer);

    connect(p.close, &QPushButton::clicked, this, &QDialog::reject);
    connect(p.save, &QPushButton::clicked, this, &SettingsSheet::save);
    connect(p.anthropic, &KeyField::removeClicked, this, [this] {
        model_.saveAnthropicKey(QString());
        widgets_->anthropic->clearDraft();
    });
    connect(p.openai, &KeyField::removeClicked, this, [this] {
        model_.saveOpenAIKey(QString());
        widgets_->openai->clearDraft();
    });
    connect(p.aiPicker, &QComboBox::activated, this,
            [this](int index) { model_.setActiveModelId(widgets_->aiPicker->itemData(index).toString()); });
    connect(p.languagePicker, &QComboBox::activated, this,
            [this](int index) { model_.setAppLanguage(widgets_->languagePicker->itemData(index).toString()); });
    connect(p.liveSpeakers, &QCheckBox::clicked, this, [this](bool on) { model_.setInterviewLiveSpeakers(on); });

    connect(&model_, &AppModel::anthropicKeyChanged, this, &SettingsSheet::refresh);
    connect(&model_, &AppModel::openaiKeyChanged, this, &SettingsSheet::refresh);
    connect(&model_, &AppModel::activeModelIdChanged, this, &SettingsSheet::refresh);
    connect(&model_, &AppModel::appLanguageChanged, this, &SettingsSheet::refresh);
    connect(&model_, &AppModel::interviewLiveSpeakersChanged, this, &SettingsSheet::refresh);

    retranslate();
}

SettingsSheet::~SettingsSheet() = default;

void SettingsSheet::save()
{
    SectionWidgets& p = *widgets_;
    // Both drafts are checked before either is stored, so a refused key keeps
    // the sheet open with nothing half saved.
    if (!SettingsParts::saveKeyDrafts(model_, p.anthropic, p.openai))
        return;
    p.anthropic->clearDraft();
    p.openai->clearDraft();
    accept();
}

void SettingsSheet::done(int result)
{
    // Whichever way the sheet closes, typed keys do not outlive it.
    widgets_->anthropic->clearDraft();
    widgets_->openai->clearDraft();
    QDialog::done(result);
}

void SettingsSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void SettingsSheet::retranslate()
{
    SectionWidgets& p = *widgets_;
    setWindowTitle(loc::tr("Einstellungen"));
    p.title->setText(loc::tr("Einstellungen"));
    p.modelsHeading->setText(loc::tr("Modelle"));
    p.modelsCaption->setText(loc::tr(
        "Für die Transkription – lokal, einmalig herunterladen. Größere Modelle sind genauer, aber langsamer. Optional die Neural Engine pro Modell laden."));
    p.aiHeading->setText(loc::tr("KI-Textüberarbeitung & Sprechernamen"));
    p.aiCaption->setText(loc::tr(
        "Optional. Für die KI-Überarbeitung und die Namensergänzung bei der Sprechererkennung. Du kannst beide Anbieter pflegen und das aktive Modell wählen. Keys liegen sicher im Schlüsselbund und gehen nur an den jeweiligen Anbieter."));
    p.anthropic->retranslate();
    p.openai->retranslate();
    p.activeHeading->setText(loc::tr("Aktives Modell"));
    p.aiPicker->setAccessibleName(loc::tr("Aktives Modell"));
    p.languageHeading->setText(loc::tr("App-Sprache"));
    p.languagePicker->setAccessibleName(loc::tr("App-Sprache"));
    p.languagePicker->setItemText(0, systemLanguageText());
    p.betaHeading->setText(loc::tr("Beta-Funktionen"));
    p.liveSpeakers->setText(loc::tr("Interview: Live-Sprechererkennung"));
    p.liveSpeakers->setAccessibleName(loc::tr("Interview: Live-Sprechererkennung"));
    p.betaCaption->setText(loc::tr(
        "Diarisiert während des Interviews periodisch – Sprecher-Labels erscheinen und verschieben sich noch. Experimentell, kostet Rechenleistung. Ohne diese Option kannst du Sprecher nach der Aufnahme wie gewohnt erkennen."));
    p.close->setText(loc::tr("Schließen"));
    p.close->setAccessibleName(loc::tr("Schließen"));
    p.save->setText(loc::tr("Speichern"));
    p.save->setAccessibleName(loc::tr("Speichern"));
    refresh();
}

void SettingsSheet::refresh()
{
    SectionWidgets& p = *widgets_;
    p.anthropic->setStored(!model_.anthropicKey().isEmpty());
    p.openai->setStored(!model_.openaiKey().isEmpty());
    SettingsParts::selectAIModel(p.aiPicker, model_.activeModelId());
    const bool openaiActive = AIModel::by(model_.activeModelId()).provider == AIProvider::openai;
    p.keyWarning->setText(loc::format("Für das aktive Modell ist noch kein %@-Key hinterlegt.",
                                      {openaiActive ? QStringLiteral("OpenAI") : QStringLiteral("Anthropic")}));
    p.keyWarning->setVisible(model_.activeKey().isEmpty());
    p.languagePicker->setCurrentIndex(p.languagePicker->findData(model_.appLanguage()));
    p.liveSpeakers->setChecked(model_.interviewLiveSpeakers());
}
