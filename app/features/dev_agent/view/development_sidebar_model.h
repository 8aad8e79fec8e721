#pragma once

#include "features/dev_agent/view/development_sidebar_row.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

class AiDevelopmentPageState;
class DevelopmentWorkspaceTexts;

// The rows of the project sidebar, made from the page state's sidebar rules. A new list with
// the same projects and chats in the same places only repaints; any other one resets, so a
// run's activity streaming in keeps the current row and the hovered one where they are.
class DevelopmentSidebarModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        RowKindRole = Qt::UserRole + 1,
        PathRole,
        EnabledRole,
        HighlightedRole,
        ExpandableRole,
        ExpandedRole,
        IndicatorRole,
        IndicatorTextRole,
        GapAfterRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // The "New chat" row, and the rows under the header: "No recent projects" or the path
    // list's projects, each followed by its listed chats and "Show more" while expanded.
    static DevelopmentSidebarRow newChatRow(const AiDevelopmentPageState &state,
                                            const DevelopmentWorkspaceTexts &texts);
    static QList<DevelopmentSidebarRow> sectionRows(const AiDevelopmentPageState &state,
                                                    const DevelopmentWorkspaceTexts &texts);

    void setRows(QList<DevelopmentSidebarRow> rows);
    const QList<DevelopmentSidebarRow> &rows() const { return m_rows; }
    // Null out of range.
    const DevelopmentSidebarRow *rowAt(int row) const;
    std::optional<int> rowOf(const DevelopmentSidebarRow &item) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<DevelopmentSidebarRow> m_rows;
};
