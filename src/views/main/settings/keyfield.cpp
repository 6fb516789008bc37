#include "keyfield.h"

#include "aimodels.h"
#include "appmodel.h"
#include "keychainstore.h"
#include "localized.h"
#include "modelrow.h"
#include "style.h"
#include "symbols.h"
#include "symboltext.h"
#include "tintedpanel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Style;

namespace SettingsParts {

QWidget* makeModelList(AppModel& model, QWidget* parent)
{
    auto* panel = new TintedPanel(10, parent);
    panel->setObjectName(QStringLiteral("modelList"));
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(10, 10, 10, 10);
    rows->setSpacing(8);
    for (const WhisperModel& m : WhisperModel::all())
        rows->addWidget(new ModelRow(model, m, panel));
    return panel;
}

void fillAIModelChoices(QComboBox* picker)
{
    picker->clear();
    for (const AIModel& m : AIModel::all())
        picker->addItem(m.name, m.id);
}

void selectAIModel(QComboBox* picker, const QString& id)
{
    picker->setCurrentIndex(picker->findData(id));
}

QString anthropicPlaceholder()
{
    return QStringLiteral("sk-ant-…");
}

QString openaiPlaceholder()
{
    return QStringLiteral("sk-…");
}

bool saveKeyDrafts(AppModel& model, KeyField* anthropic, KeyField* openai)
{
    const QString anthropicDraft = anthropic->draft();
    const QString openaiDraft = openai->draft();
    const KeychainStore::KeyCheck anthropicCheck = KeychainStore::checkKey(anthropicDraft);
    const KeychainStore::KeyCheck openaiCheck = KeychainStore::checkKey(openaiDraft);
    const bool anthropicRefused = !anthropicDraft.isEmpty() && !anthropicCheck.ok();
    const bool openaiRefused = !openaiDraft.isEmpty() && !openaiCheck.ok();
    anthropic->setError(anthropicRefused ? anthropicCheck.error : QString());
    openai->setError(openaiRefused ? openaiCheck.error : QString());
    if (anthropicRefused || openaiRefused) {
        KeyField* first = anthropicRefused ? anthropic : openai;
        first->clearDraft();
        first->entry()->setFocus();
        return false;
    }
    if (!anthropicDraft.isEmpty())
        model.saveAnthropicKey(anthropicDraft);
    if (!openaiDraft.isEmpty())
        model.saveOpenAIKey(openaiDraft);
    return true;
}

} // namespace SettingsParts

KeyField::KeyField(const QString& title, const QString& placeholder, bool removable, int spacing, QWidget* parent)
    : QWidget(parent)
    , title_(title)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);

    auto* header = Style::row(8);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setTextFormat(Qt::PlainText);
    applyFont(titleLabel, TextRole::Subheadline, true);
    header->addWidget(titleLabel, 0, Qt::AlignVCenter);
    badge_ = new SymbolText(Symbol::CheckmarkSeal, TextRole::Caption, Tone::Green, this);
    badge_->setObjectName(QStringLiteral("storedBadge"));
    badge_->hide();
    header->addWidget(badge_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    if (removable) {
        remove_ = new QPushButton(this);
        remove_->setObjectName(QStringLiteral("removeKeyButton"));
        remove_->setAutoDefault(false);
        applyFont(remove_, TextRole::Caption);
        remove_->setEnabled(false);
        header->addWidget(remove_, 0, Qt::AlignVCenter);
        connect(remove_, &QPushButton::clicked, this, &KeyField::removeClicked);
    }
    stack->addLayout(header);

    entry_ = new QLineEdit(this);
    entry_->setObjectName(QStringLiteral("keyEntry"));
    entry_->setEchoMode(QLineEdit::Password);
    entry_->setPlaceholderText(placeholder);
    entry_->setAccessibleName(title);
    entry_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                                | Qt::ImhNoAutoUppercase);
    entry_->setClearButtonEnabled(false);
    entry_->setContextMenuPolicy(Qt::NoContextMenu);
    stack->addWidget(entry_);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("keyError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    applyFont(error_, TextRole::Caption);
    applyTone(error_, Tone::Orange);
    error_->hide();
    stack->addWidget(error_);

    connect(entry_, &QLineEdit::textEdited, this, [this] { setError(QString()); });
    retranslate();
}

QString KeyField::draft() const
{
    return entry_->text();
}

void KeyField::clearDraft()
{
    entry_->clear();
}

void KeyField::setStored(bool stored)
{
    badge_->setVisible(stored);
    if (remove_)
        remove_->setEnabled(stored);
}

void KeyField::setError(const QString& message)
{
    error_->setText(message);
    error_->setAccessibleName(message);
    error_->setVisible(!message.isEmpty());
}

void KeyField::retranslate()
{
    badge_->setText(loc::tr("hinterlegt"));
    if (remove_) {
        remove_->setText(loc::tr("Entfernen"));
        remove_->setAccessibleName(loc::tr("Entfernen"));
    }
}
