#pragma once

#include "platform/media/media_pick_item.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// One further page of a media picker's entries, as the area loaded it.
struct MediaPickPage
{
    QList<MediaPickItem> items;
    std::optional<QString> nextCursor;
    bool hasMore = false;

    // The page an area's loading gives (its items, nextCursor and hasMore), its items made
    // entries by entries.
    template <typename Page, typename Entries>
    static QCoro::Task<MediaPickPage> from(QCoro::Task<Page> loading, Entries entries)
    {
        const Page page = co_await std::move(loading);
        co_return MediaPickPage{
            .items = entries(page.items), .nextCursor = page.nextCursor, .hasMore = page.hasMore};
    }
};
