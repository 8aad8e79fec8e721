#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

class HttpClient;

namespace ChatImageBytes {

// A plain download stops here and fails: an answer image is never this large.
inline constexpr qint64 kMaxDownloadBytes = 64 * 1024 * 1024;

// The body of a GET of url sent without the service's headers and outside the image cache;
// any status but 200, a failure of the connection or a body over kMaxDownloadBytes throws
// ChatImageError.
QCoro::Task<QByteArray> plainGet(HttpClient &http, QUrl url);

// The bytes of an answer image: decoded from a data URI, else fetched with plainGet for http
// and https; any other URI throws ChatImageError "Unsupported generated image URI.".
QCoro::Task<QByteArray> generatedImageBytes(HttpClient *http, QString uri);

} // namespace ChatImageBytes
