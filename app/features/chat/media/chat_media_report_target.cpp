/*
 * Turns a media artifact into a report target, which the preview page uses both for its report
 * button and for the visibility keys that tell whether to hide it.
 */
#include "features/chat/media/chat_media_report_target.h"

#include "core/reporting/content_report_storage_keys.h"

using namespace Qt::StringLiterals;

ContentReportTarget chatMediaReportTarget(const ChatArtifact &artifact)
{
    ContentReportTarget target;
    target.surface = u"chat_media"_s;
    target.reference = artifact.id;
    Json content = Json::object();
    content["name"] = artifact.title;
    // A missing URL is written as null, so the key is present either way.
    content["preview_url"] = artifact.previewUrl ? Json(*artifact.previewUrl) : Json(nullptr);
    content["payload"] = artifact.raw;
    target.content = content;
    target.storageKeys = contentReportStorageKeys(artifact.raw);
    return target;
}
