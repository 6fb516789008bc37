#pragma once
// The sheet in which the user makes one search-and-replace rule for the shown
// transcript: the search text and its replacement (both starting with the
// selected text), the two options, a live count of the places the rule would
// change in the recognized text and up to six of them in context. "Ersetzen"
// hands the rule to the owner; nothing is saved otherwise. The counting and
// the previews are pure functions beside it. GUI thread.

#include "corrections.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// A request to open the sheet for a selected text; every request is a new
// one, also for the same text.
struct CorrectionDraft {
    QUuid id = QUuid::createUuid();
    QString from;
};

namespace CorrectionPreviews {

inline constexpr int kMaxPreviews = 6;
inline constexpr int kContextCharacters = 24;

// The places of the search text in the base, by the rule's own test; none
// for an empty search text.
QList<TextSpan> ranges(const QString& searchBase, const QString& from, bool caseSensitive, bool wholeWord);

// The first six places in context: "…", up to 24 characters before, "⟦", the
// match, "⟧", up to 24 characters after, "…" (characters are user-perceived
// ones; the ellipses are always there).
QStringList previews(const QString& searchBase, const QList<TextSpan>& ranges);

// "%lld Stelle(n) werden ersetzt", looked up.
QString matchCountText(qsizetype count);

// Saving makes sense only for a search text that occurs and a replacement
// that differs from it.
bool canSave(const QString& from, const QString& to, qsizetype matchCount);

} // namespace CorrectionPreviews

class CorrectionSheet final : public QDialog {
    Q_OBJECT
public:
    CorrectionSheet(const QString& searchBase, const QString& from, QWidget* parent = nullptr);

    // The rule as the fields stand (a fresh id each time; texts not trimmed).
    Correction draft() const;
    QList<TextSpan> ranges() const;
    QStringList previews() const;
    QString matchCountText() const;

    QLineEdit* fromField() const { return fromField_; }
    QLineEdit* toField() const { return toField_; }
    QCheckBox* caseSensitiveBox() const { return caseSensitive_; }
    QCheckBox* wholeWordBox() const { return wholeWord_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* matchLabel() const { return matchText_; }

signals:
    // "Ersetzen" was pressed; the sheet closes (accepted) right after.
    void saveRequested(const Correction& correction);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void retranslate();
    void save();

    QString searchBase_;
    QLabel* title_;
    QLabel* fromLabel_;
    QLineEdit* fromField_;
    QLabel* toLabel_;
    QLineEdit* toField_;
    QCheckBox* caseSensitive_;
    QCheckBox* wholeWord_;
    QLabel* matchIcon_;
    QLabel* matchText_;
    QWidget* previewBox_;
    QScrollArea* previewScroll_;
    QVBoxLayout* previewLines_;
    QPushButton* cancel_;
    QPushButton* save_;
};
