#pragma once

#include "features/video/video_creation_draft.h"

#include "core/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// Where the video page keeps its draft, one per scope id (see
// VideoCreationPageState::draftScopeId). Failures of the storage beneath fail the calls.
class VideoDraftStore
{
public:
    virtual ~VideoDraftStore() = default;

    // The scope's draft; none when there is none, or it was unreadable or expired.
    virtual QCoro::Task<std::optional<VideoStudio::VideoCreationDraft>> load(QString scopeId) = 0;
    // Stores the payload, written now.
    virtual QCoro::Task<> save(QString scopeId, Json payload) = 0;
    virtual QCoro::Task<> clear(QString scopeId) = 0;
};
