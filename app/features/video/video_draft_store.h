#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// Where the video page keeps its draft, one per scope id (the organisation, else the user,
// else "guest"). The stored document is the draft's JSON: its payload and when it was written.
class VideoDraftStore
{
public:
    virtual ~VideoDraftStore() = default;

    virtual QCoro::Task<std::optional<Json>> load(QString scopeId) = 0;
    virtual QCoro::Task<> save(QString scopeId, Json draft) = 0;
    virtual QCoro::Task<> clear(QString scopeId) = 0;
};
