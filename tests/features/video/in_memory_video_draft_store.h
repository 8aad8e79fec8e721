#pragma once

#include "features/video/video_draft_store.h"

#include <QHash>
#include <QStringList>

// Drafts in memory, with every call recorded as "load:<scope>", "save:<scope>", "clear:<scope>".
class InMemoryVideoDraftStore : public VideoDraftStore
{
public:
    QCoro::Task<std::optional<Json>> load(QString scopeId) override
    {
        calls.append(QStringLiteral("load:") + scopeId);
        const auto found = drafts.constFind(scopeId);
        co_return found == drafts.cend() ? std::nullopt : std::optional<Json>(*found);
    }
    QCoro::Task<> save(QString scopeId, Json draft) override
    {
        calls.append(QStringLiteral("save:") + scopeId);
        drafts.insert(scopeId, draft);
        co_return;
    }
    QCoro::Task<> clear(QString scopeId) override
    {
        calls.append(QStringLiteral("clear:") + scopeId);
        drafts.remove(scopeId);
        co_return;
    }

    QHash<QString, Json> drafts;
    QStringList calls;
};
