/*
 * Turns the relationships state into finished display rows and serves them to views through the
 * list model roles. rowsOf() reads the state and resolves names and texts into plain strings, and
 * setRows() stores the result. The rows do not follow the state by themselves, so a change of
 * names, focus or language needs a new pass through both.
 */
#include "features/studio/tavvi/tavvi_relationship_row_model.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/tavvi/tavvi_relationships_state.h"

using namespace Qt::StringLiterals;

namespace {

QString directedTitle(const TavviRelationshipsState &state,
                      const QString &from,
                      const QString &to,
                      const QString &label)
{
    const TavviRelationshipsDerivation &derived = state.derived();
    return state.texts().relationshipsDirected(derived.nameOf(from), derived.nameOf(to), label);
}

} // namespace

TavviRelationshipRowModel::TavviRelationshipRowModel(QObject *parent) : QAbstractListModel(parent)
{}

QList<TavviRelationshipRowModel::Row>
TavviRelationshipRowModel::rowsOf(const TavviRelationshipsState &state)
{
    const TavviRelationshipsDerivation &derived = state.derived();
    QList<Row> rows;
    for (const TavviRelationshipEdge &record : *derived.visible) {
        // Directed records are passed over here; only undirected ones become shared-shot rows.
        if (!record.directed)
            rows.append({Kind::sharedShots,
                         derived.nameOf(record.from) + u" · "_s + derived.nameOf(record.to),
                         record.label});
    }
    for (const Json &relation : derived.scriptRelations) {
        // A missing end becomes an empty string, and includes() then decides whether the relation
        // is shown.
        const QString from = tavviRelationshipText(relation, "from").value_or(QString());
        const QString to = tavviRelationshipText(relation, "to").value_or(QString());
        if (!derived.includes(from, to))
            continue;
        QString subtitle = state.texts().relationshipsFromScript();
        // The separator is added only with a description that has text, so the subtitle never ends
        // in a bare dot.
        if (const std::optional<QString> desc = tavviRelationshipText(relation, "desc");
            desc && !desc->isEmpty())
            subtitle += u" · "_s + *desc;
        rows.append(
            {Kind::script,
             directedTitle(
                 state, from, to, tavviRelationshipText(relation, "label").value_or(QString())),
             subtitle});
    }
    const Json &edges = state.edges();
    // i counts skipped entries too, so a card keeps its true place in the edited list: if entry 1
    // is not an object, the cards around it carry 0 and 2.
    for (int i = 0; i < int(edges.size()); ++i) {
        const Json &entry = edges[i];
        if (!entry.is_object())
            continue;
        const std::optional<QString> from = tavviRelationshipText(entry, "from");
        const std::optional<QString> to = tavviRelationshipText(entry, "to");
        // Without a focus every object entry stays. With one, a card needs it at either end, and a
        // missing end does not match.
        if (derived.focus && from != derived.focus && to != derived.focus)
            continue;
        rows.append({Kind::card,
                     directedTitle(state,
                                   from.value_or(QString()),
                                   to.value_or(QString()),
                                   tavviRelationshipText(entry, "label").value_or(QString())),
                     tavviRelationshipText(entry, "desc").value_or(QString()),
                     i});
    }
    return rows;
}

void TavviRelationshipRowModel::setRows(QList<Row> rows, bool editable)
{
    // A reset makes attached views drop their selection and current row, so equal input is left
    // alone.
    if (rows == m_rows && editable == m_editable)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    // Changed inside the reset as well, because data() reports this flag for each row.
    m_editable = editable;
    endResetModel();
}

int TavviRelationshipRowModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent counts zero.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TavviRelationshipRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.title;
    case SubtitleRole:
    case Qt::AccessibleDescriptionRole:
        return row.subtitle;
    case KindRole:
        return int(row.kind);
    case EntryRole:
        // Stays -1 for rows that are not cards, so check it before using it as an index.
        return row.entry;
    case EditableRole:
        return m_editable;
    default:
        return {};
    }
}
