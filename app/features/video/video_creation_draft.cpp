/*
 * Reads and writes the stored form of a draft and judges its age against a time the caller passes
 * in.
 */
#include "features/video/video_creation_draft.h"

#include "features/video/video_json.h"

#include "core/iso_date_time.h"

namespace VideoStudio {

VideoCreationDraft VideoCreationDraft::fromJson(const Json &json)
{
    using namespace VideoJson;
    VideoCreationDraft draft;
    draft.payload = mapValue(find(json, "payload"));
    const Json *written = find(json, "updatedAt");
    const std::optional<QDateTime> parsed = written == nullptr || written->is_null()
                                                ? std::nullopt
                                                : readIsoDateTime(textForm(written));
    draft.updatedAt = parsed ? parsed->toUTC() : QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    return draft;
}

Json VideoCreationDraft::toJson() const
{
    // A payload that is not an object is written as an empty one, so the stored value stays a map.
    return Json{{"version", kVersion},
                {"updatedAt", writeIsoDateTime(updatedAt)},
                {"payload", payload.is_object() ? payload : Json::object()}};
}

bool VideoCreationDraft::expiredAt(const QDateTime &now) const
{
    // The limit is 604800000 ms, so one millisecond more has expired. An updatedAt later than now
    // gives a negative span and counts as fresh.
    return updatedAt.msecsTo(now) > kLifetimeSeconds * 1000;
}

} // namespace VideoStudio
