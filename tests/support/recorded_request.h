#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <utility>

// One request as the fake service received it, kept for assertions.
struct RecordedRequest
{
    QString method;
    // The request line's target as sent: path and query with their percent-encoding kept.
    QByteArray target;
    // Percent-decoded path without the query.
    QString path;
    // Query items in the order sent, percent-decoded; "+" stays a plus sign.
    QList<std::pair<QString, QString>> query;
    // Header names lower-cased, values as sent, sorted by name (the server keeps no order).
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Empty for multipart forms, whose parts are in formParts instead.
    QByteArray body;

    struct FormPart
    {
        QString name;
        QString fileName;
        QByteArray contentType;
        QByteArray content;
    };
    // The parts of a multipart/form-data body, ordered by name.
    QList<FormPart> formParts;

    // The first value of the query item, or a null string when absent.
    QString queryValue(QStringView name) const;
    bool hasQueryItem(QStringView name) const;
    // The first value of the header (name matched case-insensitively), or a null array.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // The body parsed as JSON; null when it is empty or not valid JSON.
    nlohmann::ordered_json json() const;
};
