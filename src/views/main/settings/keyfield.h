#pragma once
// Pieces shared by the settings sheet and the first-run wizard: the list of
// speech models on its tinted panel, the AI model choices, and one API-key
// field (title, "hinterlegt" badge, optional "Entfernen", a masked entry that
// is never filled from the stored key, and a line for a refused key).
// GUI thread only.

#include <QString>
#include <QWidget>

class AppModel;
class KeyField;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SymbolText;

namespace SettingsParts {

// One ModelRow per catalog row, in catalog order, on a rounded tinted panel.
QWidget* makeModelList(AppModel& model, QWidget* parent);

// Fills the picker with one entry per AI model (name as written, id as data).
void fillAIModelChoices(QComboBox* picker);
// Selects the entry of `id`, or none.
void selectAIModel(QComboBox* picker, const QString& id);

// The placeholders of the key fields: each provider's key prefix and "…".
QString anthropicPlaceholder();
QString openaiPlaceholder();

// Checks both key drafts before either is stored (an empty draft passes). A
// refused draft shows its reason under its field, the first refused field is
// cleared and takes the focus, and nothing is stored. Otherwise the drafts
// that are not empty are stored (the fields keep their text) and it returns
// true.
bool saveKeyDrafts(AppModel& model, KeyField* anthropic, KeyField* openai);

} // namespace SettingsParts

class KeyField : public QWidget {
    Q_OBJECT
public:
    // `title` and `placeholder` are shown as written. With `removable` the row
    // carries an "Entfernen" button.
    KeyField(const QString& title, const QString& placeholder, bool removable, int spacing, QWidget* parent = nullptr);

    QString draft() const;
    void clearDraft();
    // Whether a key of this provider is stored: shows the badge and enables
    // "Entfernen".
    void setStored(bool stored);
    // A message under the entry (empty hides it).
    void setError(const QString& message);
    void retranslate();

    QLineEdit* entry() const { return entry_; }
    QPushButton* removeButton() const { return remove_; }

signals:
    void removeClicked();

private:
    QString title_;
    SymbolText* badge_ = nullptr;
    QPushButton* remove_ = nullptr;
    QLineEdit* entry_ = nullptr;
    QLabel* error_ = nullptr;
};
