#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

// A finished image job: its id and at least one image URL.
struct ChatImageGenerationResult
{
    QString jobId;
    QList<QString> imageUrls;

    // The "url" of each entry, else its "b64_json" as a PNG data URL; none unless a list.
    static QList<QString> urlsFromData(const Json &data);
    // One Markdown image per URL, separated by blank lines.
    static QString markdown(const QList<QString> &urls);
};
