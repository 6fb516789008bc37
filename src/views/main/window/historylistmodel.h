#pragma once
// The history of the application model as a list model for the sidebar: one
// row per entry, newest first. It keeps only the entries' ids in the order
// shown and reads everything else from the application model, so an added or
// removed entry inserts or removes its row, and a changed entry updates its
// own row alone. GUI thread only.

#include <QAbstractListModel>
#include <QStringList>

class AppModel;
struct HistoryItem;

class HistoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1, // QString: the entry's id
        DateLineRole, // QString: the creation time as the date line shows it
        SymbolRole, // QString: "waveform" for an entry with an audio copy, else empty
    };

    explicit HistoryListModel(AppModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The entry shown in the row as the history lists it (its document may be
    // unread: only the listed fields count), or null for a row outside the list.
    const HistoryItem* entryAt(int row) const;

private:
    void followHistory();
    void followItem(const QString& id);

    AppModel& model_;
    QStringList ids_; // the ids of the rows, in order
};
