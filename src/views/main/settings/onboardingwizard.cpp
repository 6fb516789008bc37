#include "onboardingwizard.h"

#include "appmodel.h"
#include "divider.h"
#include "keyfield.h"
#include "localized.h"
#include "modelstore.h"
#include "picker.h"
#include "style.h"
#include "symbollabel.h"
#include "symbols.h"
#include "symboltext.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Style;

namespace {

enum Step { Welcome = 0, Models = 1, Keys = 2, Done = 3 };

// The welcome line names the machine the app runs on.
QString welcomeSubtitle()
{
#ifdef Q_OS_MACOS
    return loc::tr("Sprache aus Audio- und Videodateien in Text – vollständig lokal auf deinem Mac.");
#else
    return loc::tr("Sprache aus Audio- und Videodateien in Text – vollständig lokal auf deinem Linux-Rechner.");
#endif
}

// The feature line on where recognition runs (not looked up, like the other
// feature lines): GPU and Neural Engine on a Mac, the processor on Linux.
QString processorFeature()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("Läuft über GPU/Neural Engine – nichts wird hochgeladen.");
#else
    return QStringLiteral("Läuft lokal auf dem Prozessor – nichts wird hochgeladen.");
#endif
}

// One feature line of the welcome step: symbol in a 22 wide frame, the text.
QWidget* bullet(const QString& symbolName, const QString& text, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* layout = Style::row(10);
    auto* symbol = new SymbolLabel(symbolName, 18, Tone::Accent, line);
    auto* frame = new QWidget(line);
    frame->setFixedWidth(22);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(symbol, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(frame, 0, Qt::AlignTop);
    auto* label = new QLabel(text, line);
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(text);
    layout->addWidget(label, 1, Qt::AlignTop);
    line->setLayout(layout);
    return line;
}

// The layout of one step's page: the wizard's margins, the given spacing.
QVBoxLayout* stepStack(QWidget* page, int spacing)
{
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(28, 28, 28, 28);
    stack->setSpacing(spacing);
    return stack;
}

struct Heading {
    QLabel* title;
    QLabel* text;
};

// A step's bold title and its secondary text under it, both wrapping, added
// to the stack.
Heading addHeading(QVBoxLayout* stack, QWidget* page, TextRole titleRole, TextRole textRole)
{
    const Heading heading{makeLabel(titleRole, Tone::Primary, page, true, true),
                          makeLabel(textRole, Tone::Secondary, page, true)};
    stack->addWidget(heading.title);
    stack->addWidget(heading.text);
    return heading;
}

} // namespace

struct OnboardingWizard::StepWidgets {
    QStackedWidget* steps = nullptr;

    QLabel* welcomeTitle = nullptr;
    QLabel* welcomeSubtitle = nullptr;

    QLabel* modelsTitle = nullptr;
    QLabel* modelsText = nullptr;
    SymbolText* modelsStatus = nullptr;

    QLabel* keysTitle = nullptr;
    QLabel* keysText = nullptr;
    KeyField* anthropic = nullptr;
    KeyField* openai = nullptr;
    QLabel* activeLabel = nullptr;
    QComboBox* aiPicker = nullptr;

    QLabel* doneTitle = nullptr;
    QLabel* doneText = nullptr;

    QPushButton* back = nullptr;
    QPushButton* later = nullptr;
    QPushButton* next = nullptr;
};

OnboardingWizard::OnboardingWizard(AppModel& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , model_(model)
    , widgets_(std::make_unique<StepWidgets>())
{
    StepWidgets& p = *widgets_;
    setObjectName(QStringLiteral("onboardingWizard"));
    setFixedSize(580, 600);
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    p.steps = new QStackedWidget(this);
    root->addWidget(p.steps, 1);
    root->addWidget(new Divider(this));

    // Step 0: welcome.
    {
        auto* page = new QWidget(p.steps);
        auto* stack = stepStack(page, 16);
        stack->addWidget(new SymbolLabel(Symbol::WaveformCircleFill, 64, Tone::Accent, page), 0, Qt::AlignHCenter);
        const Heading heading = addHeading(stack, page, TextRole::LargeTitle, TextRole::Title3);
        p.welcomeTitle = heading.title;
        p.welcomeTitle->setAlignment(Qt::AlignCenter);
        p.welcomeSubtitle = heading.text;
        p.welcomeSubtitle->setAlignment(Qt::AlignCenter);
        auto* features = new QWidget(page);
        features->setObjectName(QStringLiteral("featureList"));
        auto* list = new QVBoxLayout(features);
        list->setContentsMargins(0, 4, 0, 0);
        list->setSpacing(8);
        list->addWidget(bullet(Symbol::MicFill,
                               QStringLiteral("Aufnehmen oder Dateien ziehen – auch WhatsApp-Sprachnachrichten."),
                               features));
        list->addWidget(bullet(Symbol::Cpu, processorFeature(), features));
        list->addWidget(
            bullet(Symbol::Person2Wave2, QStringLiteral("Sprechererkennung und mitlaufender Wort-Cursor."), features));
        list->addWidget(bullet(Symbol::WandAndStars, QStringLiteral("Optionale KI-Textüberarbeitung."), features));
        stack->addWidget(features, 0, Qt::AlignHCenter);
        stack->addStretch(1);
        p.steps->addWidget(page);
    }

    // Step 1: models.
    {
        auto* page = new QWidget(p.steps);
        auto* stack = stepStack(page, 12);
        const Heading heading = addHeading(stack, page, TextRole::Title2, TextRole::Body);
        p.modelsTitle = heading.title;
        p.modelsText = heading.text;
        p.modelsText->setTextFormat(Qt::RichText);
        auto* scroll = verticalScrollArea(page);
        scroll->setObjectName(QStringLiteral("modelScroll"));
        auto* holder = new QWidget(scroll);
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 4, 0);
        holderLayout->addWidget(SettingsParts::makeModelList(model_, holder));
        holderLayout->addStretch(1);
        scroll->setWidget(holder);
        stack->addWidget(scroll, 1);
        p.modelsStatus = new SymbolText(Symbol::ArrowDownCircle, TextRole::Body, Tone::Secondary, page);
        p.modelsStatus->setObjectName(QStringLiteral("modelStatus"));
        stack->addWidget(p.modelsStatus);
        p.steps->addWidget(page);
    }

    // Step 2: keys.
    {
        auto* page = new QWidget(p.steps);
        auto* stack = stepStack(page, 12);
        const Heading heading = addHeading(stack, page, TextRole::Title2, TextRole::Body);
        p.keysTitle = heading.title;
        p.keysText = heading.text;
        p.keysText->setTextFormat(Qt::RichText);
        p.anthropic
            = new KeyField(QStringLiteral("Anthropic API-Key"), SettingsParts::anthropicPlaceholder(), false, 3, page);
        p.anthropic->setObjectName(QStringLiteral("anthropicKeyField"));
        p.openai = new KeyField(QStringLiteral("OpenAI API-Key"), SettingsParts::openaiPlaceholder(), false, 3, page);
        p.openai->setObjectName(QStringLiteral("openaiKeyField"));
        stack->addWidget(p.anthropic);
        stack->addWidget(p.openai);
        auto* active = Style::row(10, QMargins(0, 4, 0, 0));
        p.activeLabel = makeLabel(TextRole::Subheadline, Tone::Primary, page, false, true);
        p.aiPicker = new Picker(page);
        p.aiPicker->setObjectName(QStringLiteral("aiModelPicker"));
        p.aiPicker->setMaximumWidth(300);
        p.aiPicker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        SettingsParts::fillAIModelChoices(p.aiPicker);
        active->addWidget(p.activeLabel);
        active->addWidget(p.aiPicker, 1, Qt::AlignLeft);
        stack->addLayout(active);
        stack->addStretch(1);
        p.steps->addWidget(page);
    }

    // Step 3: done.
    {
        auto* page = new QWidget(p.steps);
        auto* stack = stepStack(page, 16);
        stack->addWidget(new SymbolLabel(Symbol::CheckmarkCircleFill, 64, Tone::Green, page), 0, Qt::AlignHCenter);
        const Heading heading = addHeading(stack, page, TextRole::LargeTitle, TextRole::Title3);
        p.doneTitle = heading.title;
        p.doneTitle->setAlignment(Qt::AlignCenter);
        p.doneText = heading.text;
        p.doneText->setAlignment(Qt::AlignCenter);
        stack->addStretch(1);
        p.steps->addWidget(page);
    }

    // Footer.
    auto* footer = Style::row(style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal),
                              QMargins(16, 16, 16, 16));
    p.back = new QPushButton(this);
    p.back->setObjectName(QStringLiteral("backButton"));
    p.back->setAutoDefault(false);
    p.later = new QPushButton(this);
    p.later->setObjectName(QStringLiteral("laterButton"));
    p.later->setAutoDefault(false);
    p.next = new QPushButton(this);
    p.next->setObjectName(QStringLiteral("nextButton"));
    p.next->setDefault(true);
    footer->addWidget(p.back);
    footer->addStretch(1);
    footer->addWidget(p.later);
    footer->addWidget(p.next);
    root->addLayout(footer);

    connect(p.back, &QPushButton::clicked, this, [this] { setStep(step_ - 1); });
    connect(p.later, &QPushButton::clicked, this, [this] { model_.finishOnboarding(); });
    connect(p.next, &QPushButton::clicked, this, [this] {
        switch (step_) {
        case Welcome:
            setStep(Models);
            break;
        case Models:
            if (!model_.modelStore()->installed().isEmpty())
                setStep(Keys);
            break;
        case Keys:
            if (saveKeys())
                setStep(Done);
            break;
        default:
            model_.finishOnboarding();
            break;
        }
    });
    connect(p.aiPicker, &QComboBox::activated, this,
            [this](int index) { model_.setActiveModelId(widgets_->aiPicker->itemData(index).toString()); });

    connect(model_.modelStore(), &ModelStore::installedChanged, this, &OnboardingWizard::refresh);
    connect(&model_, &AppModel::anthropicKeyChanged, this, &OnboardingWizard::refresh);
    connect(&model_, &AppModel::openaiKeyChanged, this, &OnboardingWizard::refresh);
    connect(&model_, &AppModel::activeModelIdChanged, this, &OnboardingWizard::refresh);
    connect(&model_, &AppModel::showOnboardingChanged, this, [this] {
        if (!model_.showOnboarding())
            accept();
    });

    retranslate();
    setStep(Welcome);
}

OnboardingWizard::~OnboardingWizard() = default;

void OnboardingWizard::reject()
{
    // Escape (and every other dismissal) is ignored while the first run is
    // still asked for; the model ends it through the wizard's own buttons.
    if (model_.showOnboarding())
        return;
    QDialog::reject();
}

void OnboardingWizard::closeEvent(QCloseEvent* event)
{
    if (model_.showOnboarding()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void OnboardingWizard::setStep(int step)
{
    step_ = std::max(0, step);
    widgets_->steps->setCurrentIndex(std::min(step_, int(Done)));
    refresh();
    widgets_->next->setFocus();
}

bool OnboardingWizard::saveKeys()
{
    StepWidgets& p = *widgets_;
    // The drafts keep their text, so "Zurück" shows them again.
    return SettingsParts::saveKeyDrafts(model_, p.anthropic, p.openai);
}

void OnboardingWizard::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void OnboardingWizard::retranslate()
{
    StepWidgets& p = *widgets_;
    setWindowTitle(loc::tr("Willkommen bei Parlenta"));
    p.welcomeTitle->setText(loc::tr("Willkommen bei Parlenta"));
    p.welcomeSubtitle->setText(welcomeSubtitle());
    p.modelsTitle->setText(loc::tr("Sprachmodell laden"));
    p.modelsText->setText(boldMarkup(loc::tr(
        "Zum Transkribieren braucht die App mindestens ein Modell. Empfohlen ist **Small** – ein guter Kompromiss aus Tempo und Genauigkeit. Alles wird nur einmal geladen und läuft dann lokal.")));
    p.keysTitle->setText(loc::tr("KI aktivieren (optional)"));
    p.keysText->setText(boldMarkup(loc::tr(
        "Für die optionale Textüberarbeitung und Sprechernamen kannst du einen Key von **Anthropic** und/oder **OpenAI** hinterlegen und das aktive Modell wählen. Transkribieren funktioniert auch ganz ohne KI.")));
    p.anthropic->retranslate();
    p.openai->retranslate();
    p.activeLabel->setText(loc::tr("Aktives Modell"));
    p.aiPicker->setAccessibleName(loc::tr("Aktives Modell"));
    p.doneTitle->setText(loc::tr("Alles bereit!"));
    p.doneText->setText(loc::tr(
        "Zieh eine Audio- oder Videodatei ins Fenster oder nimm etwas auf. Weitere Modelle, die Neural Engine und einen KI-Key findest du jederzeit unter „Modelle & Einstellungen“."));
    p.back->setText(loc::tr("Zurück"));
    p.back->setAccessibleName(loc::tr("Zurück"));
    p.later->setText(loc::tr("Später"));
    p.later->setAccessibleName(loc::tr("Später"));
    refresh();
}

void OnboardingWizard::refresh()
{
    StepWidgets& p = *widgets_;
    const bool hasModel = !model_.modelStore()->installed().isEmpty();

    if (hasModel) {
        p.modelsStatus->setSymbol(Symbol::CheckmarkCircleFill);
        p.modelsStatus->setTone(Tone::Green);
        p.modelsStatus->setText(loc::tr("Bereit – du kannst fortfahren."));
    } else {
        p.modelsStatus->setSymbol(Symbol::ArrowDownCircle);
        p.modelsStatus->setTone(Tone::Secondary);
        p.modelsStatus->setText(loc::tr("Lade mindestens ein Modell, um fortzufahren."));
    }
    p.anthropic->setStored(!model_.anthropicKey().isEmpty());
    p.openai->setStored(!model_.openaiKey().isEmpty());
    SettingsParts::selectAIModel(p.aiPicker, model_.activeModelId());

    QString next;
    switch (step_) {
    case Welcome:
        next = loc::tr("Los geht's");
        break;
    case Models:
    case Keys:
        next = loc::tr("Weiter");
        break;
    default:
        next = loc::tr("Fertig");
        break;
    }
    p.next->setText(next);
    p.next->setAccessibleName(next);
    p.next->setEnabled(step_ != Models || hasModel);
    p.back->setVisible(step_ >= 1);
    p.later->setVisible(step_ == Models);
}
