/*
 * Keeps the last saved payload of each scope in a hash shared by load, save and clear, so a test
 * can seed drafts beforehand and inspect them afterwards.
 */
#pragma once

#include "features/video/video_draft_store.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

// Draft payloads in memory, with every call recorded as "load:<scope>", "save:<scope>",
// "clear:<scope>". A loaded draft reads as written just now.
class InMemoryVideoDraftStore : public VideoDraftStore
{
public:
    QCoro::Task<std::optional<VideoStudio::VideoCreationDraft>> load(QString scopeId) override
    {
        calls.append(QStringLiteral("load:") + scopeId);
        const auto found = drafts.constFind(scopeId);
        // A scope without a draft gives nullopt, but its load has already been recorded.
        if (found == drafts.cend())
            co_return std::nullopt;
        // The time of saving is not kept; the stamp is made on each load.
        const std::optional<VideoStudio::VideoCreationDraft> draft =
            VideoStudio::VideoCreationDraft{.updatedAt = QDateTime::currentDateTimeUtc(),
                                            .payload = *found};
        co_return draft;
    }
    QCoro::Task<> save(QString scopeId, Json payload) override
    {
        calls.append(QStringLiteral("save:") + scopeId);
        drafts.insert(scopeId, payload);
        co_return;
    }
    QCoro::Task<> clear(QString scopeId) override
    {
        calls.append(QStringLiteral("clear:") + scopeId);
        // Clearing an unknown scope changes nothing here.
        drafts.remove(scopeId);
        co_return;
    }

    QHash<QString, Json> drafts;
    QStringList calls;
};
