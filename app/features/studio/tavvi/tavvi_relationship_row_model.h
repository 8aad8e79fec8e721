#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

class TavviRelationshipsState;

// The rows under the relationship graph, in one list: shared-shot rows, script-relation rows
// and the cards of the edited entries (a card knows its entry's place in the edited list).
class TavviRelationshipRowModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Kind { sharedShots, script, card };
    enum Role { KindRole = Qt::UserRole + 1, SubtitleRole, EntryRole, EditableRole };

    struct Row
    {
        Kind kind = Kind::sharedShots;
        QString title;
        QString subtitle;
        // The entry's index in the edited list, for cards.
        int entry = -1;

        bool operator==(const Row &) const = default;
    };

    explicit TavviRelationshipRowModel(QObject *parent = nullptr);

    // The rows the state shows now, for its focus and language.
    static QList<Row> rowsOf(const TavviRelationshipsState &state);

    void setRows(QList<Row> rows, bool editable);
    const QList<Row> &rows() const { return m_rows; }
    bool editable() const { return m_editable; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<Row> m_rows;
    bool m_editable = false;
};
