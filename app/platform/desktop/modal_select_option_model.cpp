/*
 * Presents the options of a select menu as a flat list that a search text narrows. The full list
 * stays as it was given; m_visible holds the indexes of the matching options, and each row reaches
 * its option through it. refilter rebuilds m_visible, and a new search text does so inside a model
 * reset, so that views drop their old rows.
 */
#include "platform/desktop/modal_select_option_model.h"

ModalSelectOptionModel::ModalSelectOptionModel(QList<ModalSelectOption> options,
                                               std::optional<int> chosen,
                                               QObject *parent)
    : QAbstractListModel(parent), m_options(std::move(options)), m_chosen(chosen)
{
    refilter();
}

void ModalSelectOptionModel::setSearchText(const QString &searchText)
{
    // A reset would cost the view its current row, so an unchanged text does nothing.
    if (searchText == m_searchText)
        return;
    beginResetModel();
    m_searchText = searchText;
    refilter();
    endResetModel();
}

// row must be below rowCount(). With m_visible holding 1 and 3, row 1 is option 3.
const ModalSelectOption &ModalSelectOptionModel::optionAt(int row) const
{
    return m_options.at(m_visible.at(row));
}

int ModalSelectOptionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant ModalSelectOptionModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ModalSelectOption &option = optionAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return option.label;
    case Qt::AccessibleDescriptionRole:
    case DescriptionRole:
        return option.description;
    case Qt::DecorationRole:
        return option.leading.isNull() ? QVariant() : QVariant(option.leading);
    case ValueRole:
        return option.value;
    case ChosenRole:
        // Compared with the option's index and not the row, so the mark stays on its option while
        // the search changes. With no choice set, this is false for every row.
        return m_chosen == m_visible.at(index.row());
    case OptionEnabledRole:
        return option.enabled;
    default:
        return {};
    }
}

Qt::ItemFlags ModalSelectOptionModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Disabled options stay listed and readable but can be neither selected nor chosen.
    return optionAt(index.row()).enabled ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                         : Qt::NoItemFlags;
}

void ModalSelectOptionModel::refilter()
{
    m_visible.clear();
    for (int i = 0; i < m_options.size(); ++i) {
        // Only the label is searched, not the description.
        if (m_searchText.isEmpty() || m_options.at(i).label.toLower().contains(m_searchText))
            m_visible.append(i);
    }
}
