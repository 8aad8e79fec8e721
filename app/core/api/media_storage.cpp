/*
 * Wraps two POST calls to the media service as coroutines: one sends a multipart form and hands
 * back the decoded answer, the other sends a JSON list of keys and reduces the answer to a map of
 * texts. Both keep no state between calls and work through the ApiClient they are given.
 */
#include "core/api/media_storage.h"

#include "core/api/api_client.h"
#include "core/http/multipart_form.h"
#include "core/json_value_read.h"

using namespace Qt::StringLiterals;

namespace MediaStorage {

// All but the client are taken by value, so they live in the coroutine's frame across the await;
// the client is a reference and must outlive the task.
QCoro::Task<Json>
upload(ApiClient &apiClient, QByteArray bytes, QString contentType, QString fileName)
{
    MultipartForm form;
    form.addFile({.field = u"file"_s,
                  .fileName = fileName,
                  .contentType = contentType,
                  .bytes = std::move(bytes),
                  .filePath = {}});
    ApiCallOptions options;
    options.data = std::move(form);
    QCoro::Task<HttpResponse> request = apiClient.post(u"/api/media/uploads"_s, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return response.json();
}

QCoro::Task<QMap<QString, QString>>
storageUrls(ApiClient &apiClient, QStringList keys, UrlValues values)
{
    QMap<QString, QString> urls;
    if (keys.isEmpty())
        co_return urls;
    Json list = Json::array();
    for (const QString &key : keys)
        list.push_back(key);
    ApiCallOptions options;
    options.data = Json{{"keys", std::move(list)}};
    QCoro::Task<HttpResponse> request =
        apiClient.post(u"/api/media/storage-urls"_s, std::move(options));
    const HttpResponse response = co_await std::move(request);
    const Json *answer = JsonRead::find(response.json(), "urls");
    if (answer == nullptr || !answer->is_object())
        co_return urls;
    // With {"a": "u", "b": null, "c": 5}, textsOnly keeps a, while allButNull keeps a and c, the
    // latter as "5". Dropped keys are simply missing from the map, so it can be smaller than the
    // list asked for.
    for (const auto &[key, value] : answer->items()) {
        // A key the store does not know may come back as null: no address, not the text "null".
        const bool taken = values == UrlValues::textsOnly ? value.is_string() : !value.is_null();
        if (taken)
            urls.insert(utf8Text(key), JsonValueRead::textForm(&value));
    }
    co_return urls;
}

} // namespace MediaStorage
