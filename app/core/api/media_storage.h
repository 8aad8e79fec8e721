#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>

class ApiClient;

// The media service's steps that every studio takes the same way: a file upload and the
// look-up of storage keys' current addresses.
namespace MediaStorage {

// How an answer's values become addresses: texts only, or every value but null in its text
// form (a number as its JSON text).
enum class UrlValues { textsOnly, allButNull };

// Sends bytes as the form's one "file" part, under contentType as given; the service's answer.
QCoro::Task<Json>
upload(ApiClient &apiClient, QByteArray bytes, QString contentType, QString fileName);

// The addresses of keys by key, as the answer's "urls" map gives them; empty when the answer
// has no map. No keys ask nothing.
QCoro::Task<QMap<QString, QString>>
storageUrls(ApiClient &apiClient, QStringList keys, UrlValues values);

} // namespace MediaStorage
