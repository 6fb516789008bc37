#include "historylistmodel.h"

#include "appmodel.h"
#include "format.h"
#include "style.h"
#include "symbols.h"

#include <QSet>

HistoryListModel::HistoryListModel(AppModel& model, QObject* parent)
    : QAbstractListModel(parent)
    , model_(model)
{
    for (const HistoryItem& entry : model_.history())
        ids_.append(entry.id);
    connect(&model_, &AppModel::historyChanged, this, &HistoryListModel::followHistory);
    connect(&model_, &AppModel::itemChanged, this, &HistoryListModel::followItem);
}

int HistoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(ids_.size());
}

const HistoryItem* HistoryListModel::entryAt(int row) const
{
    if (row < 0 || row >= ids_.size())
        return nullptr;
    return model_.listedItem(ids_.at(row)); // a row shows the listed fields: no document is read for it
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const
{
    const HistoryItem* entry = index.isValid() ? entryAt(index.row()) : nullptr;
    if (!entry)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return entry->fileName; // shown as it is, never looked up
    case Qt::ToolTipRole:
        // The full name for a cut-off row; escaped, so a name is never read as markup.
        return Style::plainToolTip(entry->fileName);
    case Qt::AccessibleDescriptionRole:
    case DateLineRole:
        return Format::date(entry->date);
    case IdRole:
        return entry->id;
    case SymbolRole:
        // Whether or not the file is still there.
        return entry->audioPath ? Symbol::Waveform : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(DateLineRole, "dateLine");
    names.insert(SymbolRole, "symbol");
    return names;
}

void HistoryListModel::followHistory()
{
    const QList<HistoryItem>& history = model_.history();
    QStringList now;
    now.reserve(history.size());
    for (const HistoryItem& entry : history)
        now.append(entry.id);
    const QSet<QString> kept(now.cbegin(), now.cend());

    // The rows of entries that left, from the last one up.
    for (qsizetype row = ids_.size() - 1; row >= 0; --row) {
        if (kept.contains(ids_.at(row)))
            continue;
        beginRemoveRows({}, int(row), int(row));
        ids_.removeAt(row);
        endRemoveRows();
    }
    // The rows of new entries, where they stand.
    QSet<QString> shown(ids_.cbegin(), ids_.cend());
    for (qsizetype row = 0; row < now.size(); ++row) {
        const QString& id = now.at(row);
        if (row < ids_.size() && ids_.at(row) == id)
            continue;
        if (shown.contains(id))
            break; // the order changed: shown anew below
        beginInsertRows({}, int(row), int(row));
        ids_.insert(row, id);
        endInsertRows();
        shown.insert(id);
    }
    if (ids_ != now) {
        beginResetModel();
        ids_ = now;
        endResetModel();
    }
}

void HistoryListModel::followItem(const QString& id)
{
    for (qsizetype row = 0; row < ids_.size(); ++row) {
        if (ids_.at(row) != id)
            continue;
        const QModelIndex changed = index(int(row));
        emit dataChanged(changed, changed);
    }
}
