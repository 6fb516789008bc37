#include "sidebar.h"

#include "appmodel.h"
#include "historylistmodel.h"
#include "localized.h"
#include "style.h"
#include "symbols.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kRowPaddingX = 10;
constexpr int kRowPaddingY = 6;
constexpr int kSymbolGap = 6; // between symbol and text
constexpr int kLineGap = 2; // between title and date line

QFont captionFont()
{
    return Style::font(Style::TextRole::Caption);
}

QColor secondary(const QPalette& palette)
{
    return Style::colour(Style::Tone::Secondary, palette);
}

// The height of a sidebar entry: its title and, for history rows, the date line.
int rowHeight(const QFont& font, bool withSubtitle)
{
    int height = QFontMetrics(font).height();
    if (withSubtitle)
        height += kLineGap + QFontMetrics(captionFont()).height();
    return height + 2 * kRowPaddingY;
}

enum class Shade { None, Soft, Pressed };

// One sidebar entry in `rect`: a soft background while hovered, focused or
// pressed, the symbol, the title and the date line, both cut off on one line.
// The history rows' symbol is small and secondary; the settings entry's is
// full size, in the text colour.
void paintRow(QPainter& painter, const QRect& rect, const QPalette& palette, const QFont& font, qreal dpr, Shade shade,
              const QString& symbol, const QString& title, const QString& subtitle)
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (shade != Shade::None) {
        QColor fill = palette.color(QPalette::WindowText);
        fill.setAlphaF(shade == Shade::Pressed ? 0.12f : 0.06f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect).adjusted(4, 1, -4, -1), 6, 6);
    }

    const QFontMetrics titleMetrics(font);
    const QFont caption = captionFont();
    const QFontMetrics captionMetrics(caption);
    int x = rect.left() + kRowPaddingX;
    const int textHeight = titleMetrics.height() + (subtitle.isEmpty() ? 0 : kLineGap + captionMetrics.height());
    const int top = rect.top() + (rect.height() - textHeight) / 2;

    if (!symbol.isEmpty()) {
        const bool small = !subtitle.isEmpty();
        const int side = small ? captionMetrics.height() : titleMetrics.height() + 2;
        const QColor color = small ? secondary(palette) : palette.color(QPalette::WindowText);
        painter.drawPixmap(QPoint(x, rect.top() + (rect.height() - side) / 2),
                           Symbols::pixmap(symbol, QSize(side, side), color, dpr));
        x += side + kSymbolGap;
    }

    const int textWidth = rect.right() + 1 - x - kRowPaddingX;
    painter.setPen(palette.color(QPalette::WindowText));
    painter.setFont(font);
    // Names from outside: drawn as plain text.
    painter.drawText(QRect(x, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(title, Qt::ElideRight, textWidth));
    if (!subtitle.isEmpty()) {
        painter.setFont(caption);
        painter.setPen(secondary(palette));
        painter.drawText(QRect(x, top + titleMetrics.height() + kLineGap, textWidth, captionMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         captionMetrics.elidedText(subtitle, Qt::ElideRight, textWidth));
    }
}

// Draws a history row from the list model's roles.
class HistoryRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        Shade shade = Shade::None;
        const auto* view = qobject_cast<const HistoryListView*>(option.widget);
        if (view && view->pressedRow() == index.row())
            shade = Shade::Pressed;
        else if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
            shade = Shade::Soft;
        painter->save();
        paintRow(*painter, option.rect, option.palette, option.font, painter->device()->devicePixelRatioF(), shade,
                 index.data(HistoryListModel::SymbolRole).toString(), index.data(Qt::DisplayRole).toString(),
                 index.data(HistoryListModel::DateLineRole).toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {200, rowHeight(option.font, true)};
    }
};

// Qt hangs a popup menu under the application, which does not list popups
// among its children; the sidebar lists its open row menu after its own
// children, so that a screen reader walking the window finds the menu.
class SidebarAccessible : public QAccessibleWidget {
public:
    explicit SidebarAccessible(Sidebar* sidebar)
        : QAccessibleWidget(sidebar)
    {
    }

    int childCount() const override { return QAccessibleWidget::childCount() + (openMenu() ? 1 : 0); }

    QAccessibleInterface* child(int index) const override
    {
        if (QAccessibleInterface* menu = openMenu(); menu && index == QAccessibleWidget::childCount())
            return menu;
        return QAccessibleWidget::child(index);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child && child == openMenu())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    QAccessibleInterface* openMenu() const
    {
        QMenu* menu = static_cast<Sidebar*>(widget())->rowMenu();
        return menu && menu->isVisible() ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }
};

QAccessibleInterface* sidebarAccessible(const QString& className, QObject* object)
{
    if (className == u"Sidebar" && object && object->isWidgetType())
        return new SidebarAccessible(static_cast<Sidebar*>(object));
    return nullptr;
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
    update();
}

QSize SidebarButton::sizeHint() const
{
    return {200, rowHeight(font(), false)};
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
    const Shade shade = isDown() ? Shade::Pressed : (hovered_ || hasFocus()) ? Shade::Soft : Shade::None;
    paintRow(painter, rect(), palette(), font(), devicePixelRatioF(), shade, symbol_, text(), QString());
}

// --- HistoryListView ---

HistoryListView::HistoryListView(QWidget* parent)
    : QListView(parent)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::TabFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(true);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // The sidebar's own tone shows through.
    viewport()->setAutoFillBackground(false);
    setItemDelegate(new HistoryRowDelegate(this));
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { emit rowOpened(index.row()); });
}

int HistoryListView::pressedRow() const
{
    return pressed_.isValid() ? pressed_.row() : -1;
}

void HistoryListView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (currentIndex().isValid()) {
            emit rowOpened(currentIndex().row());
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void HistoryListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressed_ = indexAt(event->position().toPoint());
        viewport()->update();
    }
    QListView::mousePressEvent(event);
}

void HistoryListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (pressed_.isValid()) {
        pressed_ = QPersistentModelIndex();
        viewport()->update();
    }
    QListView::mouseReleaseEvent(event);
}

// --- Sidebar ---

Sidebar::Sidebar(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    static const bool accessibleInstalled = (QAccessible::installFactory(&sidebarAccessible), true);
    Q_UNUSED(accessibleInstalled);

    setObjectName(QStringLiteral("Sidebar"));
    setAutoFillBackground(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 10, 6, 10);
    column->setSpacing(1);

    settingsButton_ = new SidebarButton(this);
    settingsButton_->setSymbol(Symbol::Gearshape);
    column->addWidget(settingsButton_);
    connect(settingsButton_, &QAbstractButton::clicked, &model_, [this] { model_.setShowSettings(true); });

    column->addSpacing(14);
    historyHeader_ = new QLabel(this);
    historyHeader_->setFont(Style::font(Style::TextRole::Caption, true));
    historyHeader_->setContentsMargins(kRowPaddingX, 0, 0, 4);
    Style::applyTone(historyHeader_, Style::Tone::Secondary);
    column->addWidget(historyHeader_);

    historyModel_ = new HistoryListModel(model_, this);
    historyView_ = new HistoryListView(this);
    historyView_->setModel(historyModel_);
    historyView_->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(historyView_, 1);

    connect(historyView_, &HistoryListView::rowOpened, this, &Sidebar::openRow);
    connect(historyView_, &QWidget::customContextMenuRequested, this, &Sidebar::showRowMenu);
    connect(historyModel_, &QAbstractItemModel::rowsInserted, this, &Sidebar::updateHeader);
    connect(historyModel_, &QAbstractItemModel::rowsRemoved, this, &Sidebar::updateHeader);
    connect(historyModel_, &QAbstractItemModel::modelReset, this, &Sidebar::updateHeader);

    retranslate();
    updateHeader();
}

bool Sidebar::isHistoryHeaderShown() const
{
    return !historyHeader_->isHidden();
}

void Sidebar::updateHeader()
{
    historyHeader_->setVisible(historyModel_->rowCount() > 0);
}

void Sidebar::retranslate()
{
    settingsButton_->setText(loc::tr("Modelle & Einstellungen"));
    settingsButton_->setAccessibleName(settingsButton_->text());
    historyHeader_->setText(loc::tr("Verlauf"));
    historyView_->setAccessibleName(historyHeader_->text());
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
    painter.fillRect(QRect(width() - 1, 0, 1, height()), Style::colour(Style::Tone::Divider, palette()));
}

void Sidebar::openRow(int row)
{
    // Makes it current; nothing else changes.
    if (const HistoryItem* entry = historyModel_->entryAt(row))
        model_.setCurrent(*entry);
}

void Sidebar::showRowMenu(const QPoint& viewportPos)
{
    // The row under the pointer, or the focused one for the menu key.
    QModelIndex index = historyView_->indexAt(viewportPos);
    QPoint at = viewportPos;
    if (!index.isValid()) {
        index = historyView_->currentIndex();
        at = historyView_->visualRect(index).center();
    }
    if (QMenu* menu = index.isValid() ? makeRowMenu(index.row()) : nullptr)
        menu->popup(historyView_->viewport()->mapToGlobal(at));
}

QMenu* Sidebar::makeRowMenu(int row)
{
    const HistoryItem* entry = historyModel_->entryAt(row);
    if (!entry)
        return nullptr;
    const QString id = entry->id;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Read out as the entry it acts on; the name stays plain text.
    menu->setAccessibleName(entry->fileName);
    QAction* remove = menu->addAction(Symbols::icon(Symbol::Trash), loc::tr("Löschen"));
    // Deletes at once, without asking; also while a transcription runs.
    connect(remove, &QAction::triggered, &model_, [this, id] {
        if (const HistoryItem* target = model_.listedItem(id)) // deleting reads nothing
            model_.deleteItem(*target);
    });
    rowMenu_ = menu;
    return menu;
}
