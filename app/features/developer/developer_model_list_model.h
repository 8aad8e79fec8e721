#pragma once

#include "features/developer/models/developer_model_info.h"

#include <QAbstractListModel>
#include <QList>

// The catalogue as a list: one row per model, in the service's order.
class DeveloperModelListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        DisplayNameRole,
        TypeLabelRole,
        ContextLabelRole,
    };

    explicit DeveloperModelListModel(QObject *parent = nullptr);

    // The labels are worked out here, once per catalogue and language.
    void setModels(const QList<DeveloperModelInfo> &models, bool chinese);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // "160K", "1M"; anything not a whole thousand stays in digits.
    static QString compactNumber(qint64 n);
    static QString typeLabel(const QString &modelType, bool chinese);
    static QString contextLabel(qint64 maxTokens, bool chinese);

private:
    struct Row
    {
        DeveloperModelInfo model;
        QString typeLabel;
        QString contextLabel;
    };
    QList<Row> m_rows;
};
