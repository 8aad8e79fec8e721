/*
 * Turns the page state into plain row values and serves them to a list view. The two static
 * builders only read the state and return finished rows; the setter compares such rows with the
 * current ones and chooses between no signal, a data change and a reset. Views get title and
 * subtitle through roles, while the delegate reads the whole row through a pointer.
 */
#include "features/studio/tavvi/tavvi_delivery_row_model.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/tavvi/tavvi_delivery_page_state.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "core/json.h"

using namespace Qt::StringLiterals;

namespace {

// Anything but an array under the key counts as 0.
qint64 countOf(const Json &result, std::string_view key)
{
    const Json &list = tavviAt(result, key);
    return list.is_array() ? qint64(list.size()) : 0;
}

} // namespace

TavviDeliveryRowModel::TavviDeliveryRowModel(QObject *parent) : QAbstractListModel(parent)
{}

QList<TavviDeliveryRowModel::Row>
TavviDeliveryRowModel::itemRows(const TavviDeliveryPageState &state, const TavviStrings &texts)
{
    const QString kind = state.kind();
    QList<Row> rows;
    if (kind == u"jianying")
        return rows;
    // For the other actions checked keeps no value, so the delegate reserves no box, and the
    // labels join the title instead of forming a subtitle.
    const bool checkable = kind == u"bundle" || kind == u"repair_audio";
    const bool previewable = !state.reportsLoading();
    // Only adoption depends on this; previews stay possible in a read-only session or while the
    // page is busy.
    const bool authoring = !state.busy() && !state.session().readOnly;
    const QStringList &selected = state.selected();
    for (const Json &item : state.items()) {
        Row row;
        row.key = JsonRead::string(item, "id");
        const QString name = JsonRead::string(item, "name");
        const QString labels = texts.tavviKind(JsonRead::string(item, "kind")) + u" · "_s +
                               texts.tavviStatus(JsonRead::string(item, "status"));
        if (checkable) {
            row.title = name;
            row.subtitle = labels;
            // This stores false, not an empty value, for an unselected item, so its box is still
            // drawn.
            row.checked = selected.contains(row.key);
            row.checkEnabled = state.canToggle(item);
        } else {
            row.title = name + u" · "_s + labels;
        }
        // Adoption is nested here, so an unavailable item gets no button even when it is a
        // repaired take. An adopted one keeps its button, disabled and with the other label.
        if (JsonRead::boolean(item, "available")) {
            row.buttons.append({kPreview, texts.tavviPreview(), previewable});
            if (!tavviAt(item, "repairedFrom").is_null()) {
                const bool adopted = JsonRead::boolean(item, "adopted");
                row.buttons.append({kAdopt,
                                    adopted ? texts.deliveryAdopted() : texts.deliveryAdopt(),
                                    authoring && !adopted});
            }
        }
        rows.append(std::move(row));
    }
    return rows;
}

QList<TavviDeliveryRowModel::Row>
TavviDeliveryRowModel::taskRows(const TavviDeliveryPageState &state, const TavviStrings &texts)
{
    QList<Row> rows;
    for (const TavviJob &job : state.tasks()) {
        Row row;
        row.key = job.id;
        row.title = texts.tavviKind(job.kind);
        row.subtitle = texts.tavviStatus(job.status);
        // A missing or empty result leaves the detail line out instead of showing two zeros.
        if (job.kind == u"repair_audio" && job.result.is_object() && !job.result.empty())
            row.detail = texts.deliveryRepairCounts(countOf(job.result, "done"),
                                                    countOf(job.result, "failed"));
        if (job.error)
            row.error = texts.tavviError(*job.error);
        // A hidden job keeps its row and status but loses the button.
        if (job.status == u"succeeded" && !state.hidden(job))
            row.buttons.append({kPreview, texts.tavviShare(), !state.reportsLoading()});
        rows.append(std::move(row));
    }
    return rows;
}

void TavviDeliveryRowModel::setRows(QList<Row> rows)
{
    // Row equality includes the buttons, so a changed label or enabled flag gets past this check.
    if (rows == m_rows)
        return;
    // Only the counts are compared: a different set of the same size is also announced as changed
    // data.
    if (rows.size() == m_rows.size()) {
        // Same rows, other states (a check, a busy flag): the view keeps its place and focus.
        m_rows = std::move(rows);
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// The pointer is valid until the next setRows().
const TavviDeliveryRowModel::Row *TavviDeliveryRowModel::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

int TavviDeliveryRowModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TavviDeliveryRowModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which rowAt() gives null.
    const Row *row = rowAt(index.row());
    if (!index.isValid() || !row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row->title;
    // The delegate paints from the row itself; screen readers read these.
    case Qt::AccessibleDescriptionRole:
        return row->subtitle;
    default:
        return {};
    }
}
