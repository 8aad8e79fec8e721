#pragma once

#include "features/studio/shared/studio_key_source.h"
#include "features/studio/shared/studio_write_method.h"

#include "core/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class ApiClient;

// The generic client of the studio's resources and commands: callers name a resource by its
// path segments below "/api/studio/" and pass plain JSON. Every write and upload carries a
// fresh operation id as its idempotency key. Answers come back as the server sent them;
// an answer without a body fails with "studio_response_invalid".
class StudioWorkflowService
{
public:
    explicit StudioWorkflowService(ApiClient &apiClient,
                                   StudioKeySource keys = StudioKeySource::system());

    QCoro::Task<Json> loadStudioResource(QStringList segments);
    QCoro::Task<Json> loadStudioResource(QStringList segments, Json query);
    QCoro::Task<Json> writeStudioResource(QStringList segments, Json body);
    // The generation commands also get the operation id in the body's "idempotencyKey".
    QCoro::Task<Json>
    writeStudioResource(QStringList segments, Json body, StudioWriteMethod method);
    // The fields, then the part "file". Throws FormatException, sending nothing, when
    // contentType is not a media type.
    QCoro::Task<Json> uploadStudioFile(
        QStringList segments, QByteArray bytes, Json fields, QString fileName, QString contentType);
    // Fails with "studio_download_failed" on an empty body.
    QCoro::Task<QByteArray> downloadStudioFile(QStringList segments);
    QCoro::Task<QByteArray> downloadStudioFile(QStringList segments, Json query);

    // Images of the media library; a given cursor goes out even when empty.
    QCoro::Task<Json> loadMediaLibrary(std::optional<QString> cursor);
    QCoro::Task<Json> uploadMediaImage(QByteArray bytes, QString fileName, QString contentType);

    // "/api/studio/" and the segments, each encoded as one path segment.
    static QString resourcePath(const QStringList &segments);

private:
    ApiClient &m_apiClient;
    StudioKeySource m_keys;
};
