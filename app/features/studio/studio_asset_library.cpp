/*
 * Pages through the media library by cursor: each load() sends the cursor the previous answer
 * gave, appends the rows and replaces the cursor, so two calls must not overlap.
 */
#include "features/studio/studio_asset_library.h"

#include "features/studio/shared/studio_workflow_service.h"
#include "features/studio/shared/studio_workflow_values.h"

QCoro::Task<> StudioAssetLibrary::load()
{
    // A failed request throws here before any member changes, so trying again asks for the same
    // page.
    const Json page = co_await m_service.loadMediaLibrary(m_cursor);
    const auto found = page.is_object() ? page.find("data") : page.end();
    if (page.is_object() && found != page.end())
        m_items.append(studioRows(*found));
    const auto next = page.is_object() ? page.find("nextCursor") : page.end();
    m_cursor.reset();
    if (page.is_object() && next != page.end() && next->is_string())
        m_cursor = utf8Text(next->get_ref<const std::string &>());
    const auto more = page.is_object() ? page.find("hasMore") : page.end();
    m_hasMore = page.is_object() && more != page.end() && *more == Json(true) && m_cursor;
}
