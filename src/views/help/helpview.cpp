#include "helpview.h"

#include "appmodel.h"
#include "helpaccessibility.h"
#include "helpmarkup.h"
#include "localized.h"
#include "style.h"
#include "symbollabel.h"
#include "symbols.h"
#include "tintedpanel.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kHeadingSpacing = 10;
constexpr int kHeadingGapBelow = 2;
constexpr int kSubheadingGapAbove = 6;
constexpr int kBulletRowSpacing = 7;
constexpr int kBulletSpacing = 8;
constexpr int kTipPadding = 11;
constexpr int kTipSpacing = 8;
constexpr double kTipRadius = 8.0;
constexpr float kTipOpacity = 0.12f;
constexpr int kIdRole = Qt::UserRole;
constexpr int kRowHeight = 30;
constexpr int kRowIconSide = 18;

// Links in the help lead to web and mail addresses only (helpmarkup.cpp
// writes no others); they open in the desktop's programs.
void openLink(const QString& link)
{
    const QUrl url(link);
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https" || scheme == u"http" || scheme == u"mailto")
        QDesktopServices::openUrl(url);
}

int symbolSize(Style::TextRole role)
{
    return QFontMetrics(Style::font(role)).height();
}

} // namespace

HelpSectionBody::HelpSectionBody(const HelpSection& section, QWidget* parent)
    : QWidget(parent)
    , sectionId_(section.id)
{
    setAccessibleName(section.title);
    setMaximumWidth(kMaxTextWidth + 2 * kPadding);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stack->setSpacing(kSpacing);

    auto* heading = Style::row(kHeadingSpacing, QMargins(0, 0, 0, kHeadingGapBelow));
    auto* icon = new SymbolLabel(section.icon, symbolSize(Style::TextRole::Title2), Style::Tone::Accent, this);
    heading->addWidget(icon, 0, Qt::AlignVCenter);
    QLabel* title = addText(section.title, TextKind::Heading);
    Style::applyFont(title, Style::TextRole::LargeTitle, true);
    heading->addWidget(title, 1);
    stack->addLayout(heading);

    for (const HelpBlock& block : section.blocks) {
        switch (block.kind) {
        case HelpBlock::Kind::Paragraph:
            stack->addWidget(addText(block.texts.value(0), TextKind::Markdown));
            break;
        case HelpBlock::Kind::Subheading: {
            QLabel* label = addText(block.texts.value(0), TextKind::Heading);
            Style::applyFont(label, Style::TextRole::Title3, true);
            label->setContentsMargins(0, kSubheadingGapAbove, 0, 0);
            stack->addWidget(label);
            break;
        }
        case HelpBlock::Kind::Bullets: {
            auto* rows = new QVBoxLayout;
            rows->setSpacing(kBulletRowSpacing);
            for (const QString& item : block.texts) {
                auto* row = Style::row(kBulletSpacing);
                QLabel* bullet = Style::makeLabel(Style::TextRole::Body, Style::Tone::Secondary, this);
                bullet->setText(loc::tr("•"));
                row->addWidget(bullet, 0, Qt::AlignTop);
                row->addWidget(addText(item, TextKind::Markdown), 1, Qt::AlignTop);
                rows->addLayout(row);
            }
            stack->addLayout(rows);
            break;
        }
        case HelpBlock::Kind::Tip: {
            auto* box = new TintedPanel(kTipRadius, this, kTipOpacity);
            box->setObjectName(QStringLiteral("HelpTip"));
            auto* row = Style::row(kTipSpacing, QMargins(kTipPadding, kTipPadding, kTipPadding, kTipPadding));
            box->setLayout(row);
            auto* bulb
                = new SymbolLabel(Symbol::Lightbulb, symbolSize(Style::TextRole::Body), Style::Tone::Yellow, box);
            row->addWidget(bulb, 0, Qt::AlignTop);
            QLabel* text = addText(block.texts.value(0), TextKind::Markdown);
            text->setParent(box);
            row->addWidget(text, 1, Qt::AlignTop);
            stack->addWidget(box);
            break;
        }
        }
    }
    stack->addStretch(1);
}

QLabel* HelpSectionBody::addText(const QString& text, TextKind kind)
{
    auto* label = kind == TextKind::Heading ? new HelpHeading(this) : new QLabel(this);
    label->setWordWrap(true);
    // Selectable with the mouse (copied through the label's context menu) but
    // no Tab stop: a focused label shows no mark of its focus, and the text
    // column scrolls from the keyboard instead. Screen readers read the
    // labels without focus.
    if (kind == TextKind::Markdown) {
        label->setTextFormat(Qt::RichText);
        label->setText(HelpMarkup::toHtml(text));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
        label->setOpenExternalLinks(false);
        connect(label, &QLabel::linkActivated, label, &openLink);
    } else {
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    label->setFocusPolicy(Qt::NoFocus);
    textLabels_.push_back(label);
    return label;
}

HelpView::HelpView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    HelpAccessibility::makeWindow(this, QAccessible::Window);
    setMinimumSize(kMinWidth, kMinHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    layout->addWidget(splitter_);

    sidebar_ = new QListWidget(splitter_);
    sidebar_->setMinimumWidth(kSidebarMinWidth);
    sidebar_->setMaximumWidth(kSidebarMaxWidth);
    sidebar_->setSelectionMode(QAbstractItemView::SingleSelection);
    sidebar_->setIconSize(QSize(kRowIconSide, kRowIconSide));
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setObjectName(QStringLiteral("HelpSidebar"));
    // Rows inset from the edges, as in the main window's sidebar.
    sidebar_->setStyleSheet(QStringLiteral("QListWidget#HelpSidebar { padding: 8px 6px; background: palette(base); }"
                                           "QListWidget#HelpSidebar::item { padding-left: 6px; }"));
    splitter_->addWidget(sidebar_);

    detail_ = Style::verticalScrollArea(splitter_);
    detail_->setObjectName(QStringLiteral("HelpDetail"));
    // The text column is a Tab stop (arrow and page keys scroll it); its focus
    // shows as a ring in the highlight colour, kept transparent otherwise so
    // that nothing moves.
    detail_->setStyleSheet(QStringLiteral("QScrollArea#HelpDetail { border: 2px solid transparent; border-radius: 4px; }"
                                          "QScrollArea#HelpDetail:focus { border-color: palette(highlight); }"));
    splitter_->addWidget(detail_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({kSidebarIdealWidth, kMinWidth - kSidebarIdealWidth});

    connect(sidebar_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item)
            select(item->data(kIdRole).toString());
    });
    connect(&model_, &AppModel::appLanguageChanged, this, &HelpView::refill);
    retranslate();
    refill();
}

QString HelpView::effectiveLanguage(const QString& appLanguage, const QLocale& system)
{
    if (appLanguage != u"system")
        return appLanguage;
    if (system.language() == QLocale::C || system.language() == QLocale::AnyLanguage)
        return QStringLiteral("en");
    const QString code = QLocale::languageToCode(system.language());
    return code.isEmpty() ? QStringLiteral("en") : code;
}

const HelpSection* HelpView::shownSection(const std::vector<HelpSection>& list, const std::optional<QString>& selection)
{
    if (list.empty())
        return nullptr;
    if (selection) {
        for (const HelpSection& section : list) {
            if (section.id == *selection)
                return &section;
        }
    }
    return &list.front();
}

const std::vector<HelpSection>& HelpView::sections() const
{
    return HelpContent::forLanguage(language_);
}

const HelpSection* HelpView::shown() const
{
    return shownSection(sections(), selection_);
}

void HelpView::select(const QString& id)
{
    if (selection_ == id)
        return;
    selection_ = id;
    showBody();
}

void HelpView::refill()
{
    language_ = effectiveLanguage(model_.appLanguage());
    {
        const QSignalBlocker quiet(sidebar_);
        sidebar_->clear();
        for (const HelpSection& section : sections()) {
            auto* item = new QListWidgetItem(Symbols::bundledIcon(section.icon), section.title, sidebar_);
            item->setData(kIdRole, section.id);
            item->setSizeHint(QSize(0, kRowHeight));
        }
    }
    showBody(); // marks the shown section's row
}

void HelpView::showBody()
{
    const HelpSection* section = shown();
    // The sidebar marks the shown section (also when the selection names none).
    {
        const QSignalBlocker quiet(sidebar_);
        for (int row = 0; row < sidebar_->count(); ++row) {
            QListWidgetItem* item = sidebar_->item(row);
            if (section && item->data(kIdRole).toString() == section->id && sidebar_->currentItem() != item)
                sidebar_->setCurrentItem(item);
        }
    }
    auto* column = new QWidget;
    auto* columnLayout = new QHBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    body_ = section ? new HelpSectionBody(*section, column) : nullptr;
    if (body_)
        columnLayout->addWidget(body_, 1);
    columnLayout->addStretch(0);
    detail_->setWidget(column); // deletes the previous column
    detail_->verticalScrollBar()->setValue(0);
}

void HelpView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    if (!selection_ && !sections().empty())
        select(sections().front().id);
}

void HelpView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        showBody(); // the bullet is a looked-up text
    }
    QWidget::changeEvent(event);
}

void HelpView::retranslate()
{
    sidebar_->setAccessibleName(loc::tr("Hilfethemen"));
    detail_->setAccessibleName(loc::tr("Hilfetext"));
}
