#include "transcribesetupview.h"

#include "appmodel.h"
#include "divider.h"
#include "elidinglabel.h"
#include "localized.h"
#include "modelstore.h"
#include "picker.h"
#include "style.h"
#include "symbollabel.h"
#include "symbols.h"
#include "symboltext.h"
#include "tintedpanel.h"
#include "toggleswitch.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Style;

namespace {

constexpr int kLabelColumnWidth = 200;

// The language labels are German keys, each looked up here as a literal so
// that the key scan finds it; a label unknown here shows as written.
QString languageLabel(const QString& label)
{
    if (label == u"Deutsch")
        return loc::tr("Deutsch");
    if (label == u"Automatisch")
        return loc::tr("Automatisch");
    if (label == u"Englisch")
        return loc::tr("Englisch");
    if (label == u"Französisch")
        return loc::tr("Französisch");
    if (label == u"Schwedisch")
        return loc::tr("Schwedisch");
    return label;
}

// One labelled row of the settings block: symbol and title in a fixed column,
// a flexible space, then the control.
struct SettingRow {
    QWidget* widget = nullptr;
    SymbolText* title = nullptr;
};

SettingRow makeSettingRow(const QString& symbol, QWidget* control, QWidget* parent)
{
    SettingRow row;
    row.widget = new QWidget(parent);
    auto* layout = Style::row(10);
    row.title = new SymbolText(symbol, TextRole::Body, Tone::Primary, row.widget);
    row.title->setFixedWidth(kLabelColumnWidth);
    layout->addWidget(row.title);
    layout->addSpacing(12);
    layout->addStretch(1);
    control->setParent(row.widget);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    row.widget->setLayout(layout);
    return row;
}

} // namespace

struct TranscribeSetupView::CardWidgets {
    SymbolLabel* headerSymbol = nullptr;
    QLabel* title = nullptr;
    ElidingLabel* subtitle = nullptr;

    SettingRow modelRow;
    QComboBox* modelPicker = nullptr;
    QLabel* noModel = nullptr;
    QWidget* modelControl = nullptr;

    SettingRow languageRow;
    QComboBox* languagePicker = nullptr;

    SettingRow speakerRow;
    ToggleSwitch* speakerSwitch = nullptr;
    SettingRow countRow;
    QComboBox* countPicker = nullptr;
    SettingRow liveRow;
    ToggleSwitch* liveSwitch = nullptr;

    QPushButton* hint = nullptr;
    QWidget* hintBox = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* start = nullptr;
};

TranscribeSetupView::TranscribeSetupView(AppModel& model, const PendingItem& pending, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , pending_(pending)
    , widgets_(std::make_unique<CardWidgets>())
{
    CardWidgets& p = *widgets_;

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("setupCard"));
    card->setMaximumWidth(560);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addStretch(0);
    outer->addWidget(card, 1);
    outer->addStretch(0);

    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(28, 28, 28, 28);
    stack->setSpacing(0);

    // Header.
    auto* header = Style::row(12, QMargins(0, 0, 0, 18));
    p.headerSymbol = new SymbolLabel(Symbol::WaveformCircleFill, 40, Tone::Accent, card);
    header->addWidget(p.headerSymbol, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    p.title = new QLabel(card);
    p.title->setObjectName(QStringLiteral("setupTitle"));
    p.title->setTextFormat(Qt::PlainText);
    applyFont(p.title, TextRole::Title2, true);
    p.subtitle = new ElidingLabel(Qt::ElideMiddle, card);
    p.subtitle->setObjectName(QStringLiteral("setupSubtitle"));
    applyFont(p.subtitle, TextRole::Callout);
    p.subtitle->setTone(Tone::Secondary);
    titles->addWidget(p.title);
    titles->addWidget(p.subtitle);
    header->addLayout(titles, 1);
    stack->addLayout(header);

    // Settings block.
    auto* panel = new TintedPanel(12, card);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(16, 16, 16, 16);
    rows->setSpacing(12);

    p.modelControl = new QWidget;
    auto* modelControlLayout = Style::row(0);
    p.modelPicker = new Picker(p.modelControl);
    p.modelPicker->setObjectName(QStringLiteral("modelPicker"));
    p.modelPicker->setMaximumWidth(300);
    p.modelPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    p.noModel = new QLabel(p.modelControl);
    p.noModel->setObjectName(QStringLiteral("noModelLabel"));
    p.noModel->setTextFormat(Qt::PlainText);
    applyTone(p.noModel, Tone::Secondary);
    modelControlLayout->addWidget(p.modelPicker);
    modelControlLayout->addWidget(p.noModel);
    p.modelControl->setLayout(modelControlLayout);
    p.modelRow = makeSettingRow(Symbol::Cpu, p.modelControl, panel);
    rows->addWidget(p.modelRow.widget);
    rows->addWidget(new Divider(panel));

    p.languagePicker = new Picker;
    p.languagePicker->setObjectName(QStringLiteral("languagePicker"));
    p.languagePicker->setMaximumWidth(200);
    p.languagePicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const AppModel::LanguageChoice& choice : AppModel::languages())
        p.languagePicker->addItem(QString(), choice.code);
    p.languageRow = makeSettingRow(Symbol::Globe, p.languagePicker, panel);
    rows->addWidget(p.languageRow.widget);
    rows->addWidget(new Divider(panel));

    p.speakerSwitch = new ToggleSwitch;
    p.speakerSwitch->setObjectName(QStringLiteral("speakerDetectionSwitch"));
    p.speakerRow = makeSettingRow(Symbol::Person2Wave2, p.speakerSwitch, panel);
    rows->addWidget(p.speakerRow.widget);

    p.countPicker = new Picker;
    p.countPicker->setObjectName(QStringLiteral("speakerCountPicker"));
    p.countPicker->setMaximumWidth(200);
    p.countPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const int count : {0, 2, 3, 4, 5, 6})
        p.countPicker->addItem(QString(), count);
    p.countRow = makeSettingRow(Symbol::Number, p.countPicker, panel);
    rows->addWidget(p.countRow.widget);

    p.liveSwitch = new ToggleSwitch;
    p.liveSwitch->setObjectName(QStringLiteral("liveSpeakersSwitch"));
    p.liveRow = makeSettingRow(Symbol::Person2Wave2, p.liveSwitch, panel);
    rows->addWidget(p.liveRow.widget);
    stack->addWidget(panel);

    // Model hint.
    p.hintBox = new QWidget(card);
    auto* hintLayout = Style::row(0, QMargins(0, 12, 0, 0));
    p.hint = new QPushButton(p.hintBox);
    p.hint->setObjectName(QStringLiteral("modelHint"));
    p.hint->setFlat(true);
    p.hint->setCursor(Qt::PointingHandCursor);
    applyFont(p.hint, TextRole::Callout);
    p.hint->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; color: %1; }"
                                         "QPushButton:hover { text-decoration: underline; }")
                              .arg(colour(Tone::Orange, palette()).name()));
    p.hint->setIcon(Symbols::tintedIcon(Symbol::ExclamationmarkCircle, colour(Tone::Orange, palette())));
    hintLayout->addWidget(p.hint);
    hintLayout->addStretch(1);
    p.hintBox->setLayout(hintLayout);
    stack->addWidget(p.hintBox);

    stack->addStretch(1);

    // Buttons.
    auto* buttons = Style::row(style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal),
                               QMargins(0, 16, 0, 0));
    p.cancel = new QPushButton(card);
    p.cancel->setObjectName(QStringLiteral("cancelButton"));
    p.start = new QPushButton(card);
    p.start->setObjectName(QStringLiteral("startButton"));
    p.start->setDefault(true);
    p.start->setIconSize(QSize(14, 14));
    buttons->addWidget(p.cancel);
    buttons->addStretch(1);
    buttons->addWidget(p.start);
    stack->addLayout(buttons);

    // Every control writes its setting at once.
    connect(p.modelPicker, &QComboBox::activated, this,
            [this](int index) { model_.setSelectedModelId(widgets_->modelPicker->itemData(index).toString()); });
    connect(p.languagePicker, &QComboBox::activated, this,
            [this](int index) { model_.setLanguage(widgets_->languagePicker->itemData(index).toString()); });
    connect(p.speakerSwitch, &QAbstractButton::clicked, this, [this](bool on) { model_.setSpeakerDetection(on); });
    connect(p.countPicker, &QComboBox::activated, this,
            [this](int index) { model_.setSpeakerCount(widgets_->countPicker->itemData(index).toInt()); });
    connect(p.liveSwitch, &QAbstractButton::clicked, this, [this](bool on) { model_.setInterviewLiveSpeakers(on); });
    connect(p.hint, &QPushButton::clicked, this, [this] { model_.setShowSettings(true); });
    connect(p.cancel, &QPushButton::clicked, this, [this] { model_.setPending(std::nullopt); });
    connect(p.start, &QPushButton::clicked, this, &TranscribeSetupView::start);

    // The card's keys: Escape cancels, Return starts (when the start button is enabled).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, p.cancel, &QPushButton::click);
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        connect(enter, &QShortcut::activated, this, [this] {
            if (widgets_->start->isEnabled())
                widgets_->start->click();
        });
    }

    ModelStore* store = model_.modelStore();
    connect(store, &ModelStore::installedChanged, this, &TranscribeSetupView::refresh);
    connect(&model_, &AppModel::selectedModelIdChanged, this, &TranscribeSetupView::refresh);
    connect(&model_, &AppModel::languageChanged, this, &TranscribeSetupView::refresh);
    connect(&model_, &AppModel::speakerDetectionChanged, this, &TranscribeSetupView::refresh);
    connect(&model_, &AppModel::speakerCountChanged, this, &TranscribeSetupView::refresh);
    connect(&model_, &AppModel::interviewLiveSpeakersChanged, this, &TranscribeSetupView::refresh);
    connect(&model_, &AppModel::pendingChanged, this, [this] {
        // A new staging while the card is shown replaces what it shows.
        if (const std::optional<PendingItem> item = model_.pending()) {
            pending_ = *item;
            retranslate();
        }
    });

    setFocusPolicy(Qt::StrongFocus);
    retranslate();
}

TranscribeSetupView::~TranscribeSetupView() = default;

void TranscribeSetupView::ensureValidModel()
{
    const ModelStore& store = *model_.modelStore();
    if (store.installed().contains(model_.selectedModelId()))
        return;
    if (const std::optional<WhisperModel> first = store.firstInstalled())
        model_.setSelectedModelId(first->id);
}

void TranscribeSetupView::start()
{
    ensureValidModel();
    // Starting clears the pending item, so the card may be on its way out:
    // nothing of it is touched after this call.
    model_.startPending();
}

void TranscribeSetupView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ensureValidModel();
    // The card is the new content: it takes the focus so that Return and
    // Escape act on it at once.
    if (widgets_->start->isEnabled())
        widgets_->start->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void TranscribeSetupView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void TranscribeSetupView::retranslate()
{
    CardWidgets& p = *widgets_;
    QString headerIcon = Symbol::WaveformCircleFill;
    QString startIcon = Symbol::PlayFill;
    QString title;
    QString subtitle;
    QString startText;
    switch (pending_.kind) {
    case PendingItem::Kind::File:
        title = loc::tr("Bereit zum Transkribieren");
        subtitle = pending_.name;
        startText = loc::tr("Transkription starten");
        break;
    case PendingItem::Kind::Recording:
        headerIcon = Symbol::MicCircleFill;
        startIcon = Symbol::RecordCircle;
        title = loc::tr("Aufnahme vorbereiten");
        subtitle = loc::tr("Neue Aufnahme über das Mikrofon.");
        startText = loc::tr("Aufnahme starten");
        break;
    case PendingItem::Kind::Interview:
        headerIcon = Symbol::Person2Wave2;
        startIcon = Symbol::RecordCircle;
        title = loc::tr("Interview vorbereiten");
        subtitle = loc::tr("Live-Transkription während der Aufnahme.");
        startText = loc::tr("Interview starten");
        break;
    }
    p.headerSymbol->setSymbol(headerIcon);
    p.title->setText(title);
    p.subtitle->setText(subtitle);
    p.start->setText(startText);
    p.start->setAccessibleName(startText);
    p.start->setIcon(Symbols::tintedIcon(startIcon, palette().color(QPalette::ButtonText)));

    p.modelRow.title->setText(loc::tr("Modell"));
    p.modelPicker->setAccessibleName(loc::tr("Modell"));
    p.noModel->setText(loc::tr("Kein Modell installiert"));
    p.languageRow.title->setText(loc::tr("Sprache"));
    p.languagePicker->setAccessibleName(loc::tr("Sprache"));
    const QList<AppModel::LanguageChoice>& languages = AppModel::languages();
    for (int i = 0; i < languages.size() && i < p.languagePicker->count(); ++i)
        p.languagePicker->setItemText(i, languageLabel(languages[i].label));
    p.speakerRow.title->setText(loc::tr("Sprechererkennung"));
    p.speakerSwitch->setAccessibleName(loc::tr("Sprechererkennung"));
    p.countRow.title->setText(loc::tr("Anzahl Sprecher"));
    p.countPicker->setAccessibleName(loc::tr("Anzahl Sprecher"));
    p.countPicker->setToolTip(
        loc::tr("Wenn du die Anzahl kennst (z. B. Interview = 2), verbessert das die Trennung deutlich."));
    for (int i = 0; i < p.countPicker->count(); ++i) {
        const int count = p.countPicker->itemData(i).toInt();
        p.countPicker->setItemText(i, count == 0 ? loc::tr("Automatisch") : loc::format("%lld", {count}));
    }
    p.liveRow.title->setText(loc::tr("Live-Sprecher (Beta)"));
    p.liveSwitch->setAccessibleName(loc::tr("Live-Sprecher (Beta)"));
    p.hint->setText(loc::tr("Lade zuerst ein Modell in den Einstellungen."));
    p.hint->setAccessibleName(loc::tr("Lade zuerst ein Modell in den Einstellungen."));
    p.cancel->setText(loc::tr("Abbrechen"));
    p.cancel->setAccessibleName(loc::tr("Abbrechen"));
    refresh();
}

void TranscribeSetupView::refresh()
{
    CardWidgets& p = *widgets_;
    const QList<WhisperModel> models = model_.modelStore()->installedModels();

    // Model picker: one entry per installed model, in catalog order.
    p.modelPicker->clear();
    for (const WhisperModel& m : models)
        p.modelPicker->addItem(loc::format("%@ · %lld MB", {m.name, m.approxSizeMB}), m.id);
    p.modelPicker->setCurrentIndex(p.modelPicker->findData(model_.selectedModelId()));
    p.modelPicker->setVisible(!models.isEmpty());
    p.noModel->setVisible(models.isEmpty());
    p.hintBox->setVisible(models.isEmpty());
    p.start->setEnabled(!models.isEmpty());

    p.languagePicker->setCurrentIndex(p.languagePicker->findData(model_.language()));

    const bool interview = pending_.kind == PendingItem::Kind::Interview;
    p.speakerRow.widget->setVisible(!interview);
    p.speakerSwitch->setChecked(model_.speakerDetection());
    p.countRow.widget->setVisible(!interview && model_.speakerDetection());
    p.countPicker->setCurrentIndex(p.countPicker->findData(model_.speakerCount()));
    p.liveRow.widget->setVisible(interview);
    p.liveSwitch->setChecked(model_.interviewLiveSpeakers());
}
