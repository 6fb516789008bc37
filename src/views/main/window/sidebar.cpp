#include "sidebar.h"

#include "resultstyle.h"

#include "appmodel.h"
#include "format.h"
#include "localized.h"
#include "symbols.h"
#include "workflowstyle.h"

#include <QEnterEvent>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int rowPaddingX = 10;
constexpr int rowPaddingY = 6;
constexpr int symbolGap = 6; // between symbol and text
constexpr int lineGap = 2;   // between title and date line

QFont captionFont()
{
    return WorkflowStyle::font(WorkflowStyle::TextRole::Caption);
}

QColor secondary(const QPalette& palette)
{
    return WorkflowStyle::colour(WorkflowStyle::Tone::Secondary, palette);
}

} // namespace

// --- SidebarButton ---

SidebarButton::SidebarButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

void SidebarButton::setSymbol(const QString& name)
{
    symbol_ = name;
    updateGeometry();
    update();
}

void SidebarButton::setSubtitle(const QString& text)
{
    subtitle_ = text;
    updateGeometry();
    update();
}

QSize SidebarButton::sizeHint() const
{
    const QFontMetrics title(font());
    int height = title.height();
    if (!subtitle_.isEmpty())
        height += lineGap + QFontMetrics(captionFont()).height();
    return {200, height + 2 * rowPaddingY};
}

QSize SidebarButton::minimumSizeHint() const
{
    return {80, sizeHint().height()};
}

void SidebarButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SidebarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(4, 1, -4, -1);
    if (isDown() || hovered_ || hasFocus()) {
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(isDown() ? 0.12f : 0.06f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(area, 6, 6);
    }

    const QFontMetrics titleMetrics(font());
    const QFont caption = captionFont();
    const QFontMetrics captionMetrics(caption);
    int x = rowPaddingX;
    const int textHeight = titleMetrics.height()
        + (subtitle_.isEmpty() ? 0 : lineGap + captionMetrics.height());
    const int top = (height() - textHeight) / 2;

    if (!symbol_.isEmpty()) {
        // The history rows' symbol is small and secondary; the settings entry's
        // is full size, in the text colour.
        const bool small = !subtitle_.isEmpty();
        const int side = small ? captionMetrics.height() : titleMetrics.height() + 2;
        const QColor color = small ? secondary(palette()) : palette().color(QPalette::WindowText);
        const QPixmap pixmap = Symbols::pixmap(symbol_, QSize(side, side), color, devicePixelRatioF());
        painter.drawPixmap(QPoint(x, (height() - side) / 2), pixmap);
        x += side + symbolGap;
    }

    const int textWidth = width() - x - rowPaddingX;
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.setFont(font());
    // Names from outside: drawn as plain text, cut off on one line.
    painter.drawText(QRect(x, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(text(), Qt::ElideRight, textWidth));
    if (!subtitle_.isEmpty()) {
        painter.setFont(caption);
        painter.setPen(secondary(palette()));
        painter.drawText(QRect(x, top + titleMetrics.height() + lineGap, textWidth, captionMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         captionMetrics.elidedText(subtitle_, Qt::ElideRight, textWidth));
    }
}

// --- Sidebar ---

Sidebar::Sidebar(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("Sidebar"));
    setAutoFillBackground(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* scroll = WorkflowStyle::verticalScrollArea(this);
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(6, 10, 6, 10);
    column->setSpacing(1);

    settingsButton_ = new SidebarButton(content);
    settingsButton_->setSymbol(QStringLiteral("gearshape"));
    column->addWidget(settingsButton_);
    connect(settingsButton_, &QAbstractButton::clicked, &model_, [this] { model_.setShowSettings(true); });

    column->addSpacing(14);
    historyHeader_ = new QLabel(content);
    historyHeader_->setFont(WorkflowStyle::font(WorkflowStyle::TextRole::Caption, true));
    historyHeader_->setContentsMargins(rowPaddingX, 0, 0, 4);
    WorkflowStyle::applyTone(historyHeader_, WorkflowStyle::Tone::Secondary);
    column->addWidget(historyHeader_);

    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(1);
    column->addLayout(rowsLayout_);
    column->addStretch(1);
    scroll->setWidget(content);

    connect(&model_, &AppModel::historyChanged, this, &Sidebar::rebuildRows);

    retranslate();
    rebuildRows();
}

QList<SidebarButton*> Sidebar::historyRows() const
{
    return rows_;
}

bool Sidebar::isHistoryHeaderShown() const
{
    return !historyHeader_->isHidden();
}

void Sidebar::retranslate()
{
    settingsButton_->setText(loc::tr("Modelle & Einstellungen"));
    settingsButton_->setAccessibleName(settingsButton_->text());
    historyHeader_->setText(loc::tr("Verlauf"));
}

void Sidebar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void Sidebar::paintEvent(QPaintEvent*)
{
    // A sidebar tone a little apart from the detail column.
    QPainter painter(this);
    const QColor window = palette().color(QPalette::Window);
    painter.fillRect(rect(), window.lightnessF() < 0.5 ? window.lighter(115) : window.darker(103));
    // A hairline towards the detail column.
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.12f);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), line);
}

void Sidebar::rebuildRows()
{
    const QList<HistoryItem>& history = model_.history();
    shown_ = history;

    // Rows are reused by position: row i always shows entry i.
    while (rows_.size() > history.size()) {
        SidebarButton* row = rows_.takeLast();
        row->hide();
        row->deleteLater(); // it may be the sender of the click that changed the history
    }
    while (rows_.size() < history.size()) {
        auto* row = new SidebarButton(this);
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        const int index = int(rows_.size());
        connect(row, &QAbstractButton::clicked, this, [this, index] {
            if (index < shown_.size())
                model_.setCurrent(shown_.at(index));
        });
        connect(row, &QWidget::customContextMenuRequested, this, [this, row, index](const QPoint& pos) {
            if (QMenu* menu = makeRowMenu(index))
                menu->popup(row->mapToGlobal(pos));
        });
        rowsLayout_->addWidget(row);
        rows_.append(row);
    }
    for (qsizetype i = 0; i < history.size(); ++i) {
        const HistoryItem& item = history.at(i);
        SidebarButton* row = rows_.at(i);
        row->setText(item.fileName); // shown as it is, never looked up
        row->setSubtitle(Format::date(item.date));
        row->setSymbol(item.audioPath ? QStringLiteral("waveform") : QString());
        row->setAccessibleName(item.fileName);
        row->setAccessibleDescription(row->subtitle());
        // The full name for a cut-off row; escaped, so a name is never read as markup.
        row->setToolTip(ResultStyle::plainToolTip(item.fileName));
    }
    historyHeader_->setVisible(!history.isEmpty());
}

QMenu* Sidebar::makeRowMenu(int index)
{
    if (index < 0 || index >= shown_.size())
        return nullptr;
    const HistoryItem item = shown_.at(index);
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(Symbols::icon(QStringLiteral("trash")), loc::tr("Löschen"));
    // Deletes at once, without asking; also while a transcription runs.
    connect(remove, &QAction::triggered, &model_, [this, item] { model_.deleteItem(item); });
    return menu;
}
