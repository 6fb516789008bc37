#pragma once
// The help window's content: a sidebar that lists the fifteen help sections
// by symbol and title beside a scrolling column that shows the selected one.
// The list follows the app language: German when the effective language
// begins with "de", else English, swapped at once when the language changes;
// the selection is a section id, which both lists share, so a switch keeps
// the section and only changes its language. A fresh view starts without a
// selection and selects the first section when it is first shown. Reads only
// AppModel::appLanguage. GUI thread only.

#include "helpcontent.h"

#include <QLocale>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class AppModel;
class QLabel;
class QListWidget;
class QScrollArea;
class QSplitter;

// One section drawn top to bottom: its heading (symbol and title), then its
// blocks in order: paragraphs, subheadings, bullet rows and tip boxes. Text
// is selectable; paragraphs, bullets and tips show their inline Markdown,
// titles and subheadings their plain text.
class HelpSectionBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxTextWidth = 660;
    static constexpr int kPadding = 26;
    static constexpr int kSpacing = 14;

    explicit HelpSectionBody(const HelpSection& section, QWidget* parent = nullptr);

    const QString& sectionId() const { return sectionId_; }
    // The labels that show the section's texts, top to bottom (title first).
    const std::vector<QLabel*>& textLabels() const { return textLabels_; }

private:
    enum class TextKind {
        Markdown, // a paragraph, bullet or tip: inline Markdown
        Heading, // the title or a subheading: plain text, a heading for screen readers
    };
    QLabel* addText(const QString& text, TextKind kind);
    QString sectionId_;
    std::vector<QLabel*> textLabels_;
};

class HelpView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSidebarMinWidth = 210;
    static constexpr int kSidebarIdealWidth = 235;
    static constexpr int kSidebarMaxWidth = 280;
    static constexpr int kMinWidth = 760;
    static constexpr int kMinHeight = 540;

    explicit HelpView(AppModel& model, QWidget* parent = nullptr);

    // The effective language code: the app language unless it is "system",
    // then the language of the system locale, "en" when it names none.
    static QString effectiveLanguage(const QString& appLanguage, const QLocale& system = QLocale::system());
    // The section of `list` whose id is `selection`; the first section when
    // there is no selection or no section with that id; null for an empty list.
    static const HelpSection* shownSection(const std::vector<HelpSection>& list,
                                           const std::optional<QString>& selection);

    QString language() const { return language_; }
    const std::vector<HelpSection>& sections() const;
    std::optional<QString> selection() const { return selection_; }
    // Selects the section by id, as a click in the sidebar does.
    void select(const QString& id);
    const HelpSection* shown() const;

    QListWidget* sidebar() const { return sidebar_; }
    QScrollArea* detail() const { return detail_; }
    QSplitter* splitter() const { return splitter_; }
    HelpSectionBody* body() const { return body_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refill();
    void showBody();
    void retranslate();

    AppModel& model_;
    QString language_;
    std::optional<QString> selection_;
    bool shownOnce_ = false;
    QSplitter* splitter_ = nullptr;
    QListWidget* sidebar_ = nullptr;
    QScrollArea* detail_ = nullptr;
    HelpSectionBody* body_ = nullptr;
};
