/*
 * Reads the server's answer to an upload into a result, or throws when it names no artifact.
 */
#include "features/storage/storage_upload_result.h"

#include "features/storage/storage_json.h"

#include "core/api/api_request_exception.h"

using namespace Qt::StringLiterals;
using namespace StorageJson;

StorageUploadResult StorageUploadResult::fromAnswer(const Json &answer,
                                                    const std::optional<QString> &sessionId)
{
    StorageUploadResult result;
    const Json *artifact = at(answer, "artifact");
    if (artifact != nullptr && artifact->is_object()) {
        result.artifact = StorageArtifact::fromJson(*artifact);
        // The id is copied out, so callers can read artifactId whichever form the answer took.
        result.artifactId = result.artifact->id;
    } else {
        result.artifactId = stringValue(at(answer, "artifactId"));
    }
    if (!result.artifact && result.artifactId.isEmpty())
        throw ApiRequestException(u"artifact_finalize_failed"_s, std::nullopt, answer);
    // Any status other than "pending", or none, counts as no scan running.
    result.scanPending = stringValue(at(answer, "scanStatus")) == u"pending";
    result.sessionId = sessionId;
    return result;
}
