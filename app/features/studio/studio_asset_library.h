#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class StudioWorkflowService;

// The media library's images as one opening of the library dialog has loaded them: the items
// so far, the cursor of the next page and whether there is one, the loading flag and the error
// of the last "Load more".
class StudioAssetLibrary
{
public:
    explicit StudioAssetLibrary(StudioWorkflowService &service) : m_service(service) {}

    // Appends the next page; more pages only when the answer says so and gives a cursor.
    QCoro::Task<> load();

    const QList<Json> &items() const { return m_items; }
    bool hasMore() const { return m_hasMore; }
    bool loading() const { return m_loading; }
    void setLoading(bool loading) { m_loading = loading; }
    const std::optional<QString> &error() const { return m_error; }
    void setError(std::optional<QString> error) { m_error = std::move(error); }

private:
    StudioWorkflowService &m_service;
    QList<Json> m_items;
    std::optional<QString> m_cursor;
    bool m_hasMore = true;
    bool m_loading = false;
    std::optional<QString> m_error;
};
