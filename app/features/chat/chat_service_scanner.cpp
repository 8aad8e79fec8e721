/*
 * Sends a picture for object recognition, embedded in the JSON body as a data URL, and rejects an
 * answer without a recognition object before parsing it.
 */
#include "features/chat/chat_service.h"

#include "features/chat/scanner/object_recognition_result.h"

#include "core/format_exception.h"

using namespace Qt::StringLiterals;

QCoro::Task<ObjectRecognitionResult>
ChatService::recognizeObject(QByteArray imageBytes, QString mimeType, QString locale)
{
    const QString dataUrl =
        u"data:"_s + mimeType + u";base64,"_s + QString::fromLatin1(imageBytes.toBase64());
    ApiCallOptions options;
    options.data = Json{{"image_data_url", dataUrl}, {"locale", locale}};
    QCoro::Task<HttpResponse> request =
        m_client.post(u"/api/media/object-recognition"_s, std::move(options));
    const HttpResponse response = co_await std::move(request);
    // The content is confirmed to be JSON before it is read, so an answer of another kind ends in
    // the FormatException below too.
    const Json *recognition =
        response.isJson() ? JsonRead::find(response.json(), "recognition") : nullptr;
    if (!recognition || !recognition->is_object())
        throw FormatException(u"Object recognition response is invalid."_s);
    ObjectRecognitionResult result = ObjectRecognitionResult::fromJson(*recognition);
    co_return result;
}
