#pragma once

#include "platform/desktop/modal_select_option.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

// The options of an open select menu that match its search text, in menu order.
class ModalSelectOptionModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        DescriptionRole = Qt::UserRole + 1,
        ValueRole,
        ChosenRole,
        OptionEnabledRole,
    };

    ModalSelectOptionModel(QList<ModalSelectOption> options,
                           std::optional<int> chosen,
                           QObject *parent = nullptr);

    // An empty text shows every option; otherwise the labels, lower-cased, that contain it.
    void setSearchText(const QString &searchText);
    const QString &searchText() const { return m_searchText; }
    const ModalSelectOption &optionAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void refilter();

    QList<ModalSelectOption> m_options;
    std::optional<int> m_chosen;
    QString m_searchText;
    QList<int> m_visible; // indexes into m_options
};
