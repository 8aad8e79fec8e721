/*
 * Turns the catalogue into rows for a list view, with the type and context labels already worked
 * out as text. setModels fills the rows through typeLabel and contextLabel, and data then hands
 * them out by role. The rows keep the language they were filled with, so a language change needs
 * another setModels call.
 */
#include "features/developer/developer_model_list_model.h"
#include "features/developer/developer_texts.h"

using namespace Qt::StringLiterals;

DeveloperModelListModel::DeveloperModelListModel(QObject *parent) : QAbstractListModel(parent)
{}

void DeveloperModelListModel::setModels(const QList<DeveloperModelInfo> &models, bool chinese)
{
    // The reset brackets the whole refill, so views drop their old indexes instead of reading
    // half-replaced rows.
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(models.size());
    for (const DeveloperModelInfo &model : models)
        m_rows.append(
            {model, typeLabel(model.modelType, chinese), contextLabel(model.maxTokens, chinese)});
    endResetModel();
}

int DeveloperModelListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has rows only under the invalid root index; a row itself has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DeveloperModelListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.model.displayName;
    case Qt::AccessibleDescriptionRole:
    case Qt::ToolTipRole: {
        QStringList parts{row.model.name, row.typeLabel};
        if (!row.contextLabel.isEmpty())
            parts.append(row.contextLabel);
        return parts.join(u", "_s);
    }
    case NameRole:
        return row.model.name;
    case DisplayNameRole:
        return row.model.displayName;
    case TypeLabelRole:
        return row.typeLabel;
    case ContextLabelRole:
        return row.contextLabel;
    default:
        return {};
    }
}

QString DeveloperModelListModel::compactNumber(qint64 n)
{
    // Only exact multiples are shortened, the larger unit first: 1,000,000 gives 1M, 1,500,000
    // gives 1500K and 131,072 stays 131072.
    if (n >= 1'000'000 && n % 1'000'000 == 0)
        return QString::number(n / 1'000'000) + u'M';
    if (n >= 1'000 && n % 1'000 == 0)
        return QString::number(n / 1'000) + u'K';
    return QString::number(n);
}

QString DeveloperModelListModel::typeLabel(const QString &modelType, bool chinese)
{
    const DeveloperTexts texts(chinese ? AppStrings::chinese() : AppStrings::english());
    const QString type = modelType.toLower();
    if (type == u"image")
        return texts.guideImageModel();
    if (type == u"video")
        return texts.guideVideoModel();
    if (type == u"embedding")
        return texts.modelsEmbeddingModel();
    // An unrecognised type, an empty one included, is labelled as a chat model.
    return texts.modelsChatModel();
}

QString DeveloperModelListModel::contextLabel(qint64 maxTokens, bool chinese)
{
    // Zero or less gives an empty label, which data leaves out of the tooltip.
    if (maxTokens <= 0)
        return {};
    const DeveloperTexts texts(chinese ? AppStrings::chinese() : AppStrings::english());
    return texts.modelsContext(compactNumber(maxTokens));
}
