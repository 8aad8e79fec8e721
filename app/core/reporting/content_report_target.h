#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

// One piece of AI-generated content as a screen shows it, for reporting it and for hiding it
// once reported. Built by the screen at the moment of reporting.
struct ContentReportTarget
{
    // The content sent with a report is cut to this many UTF-16 code units.
    static constexpr qsizetype kMaxContentLength = 100'000;
    // At most this many storage keys go with a report.
    static constexpr qsizetype kMaxStorageKeys = 20;

    // Where the content is shown ("image_result", "chat_media", ...).
    QString surface;
    // The item's id within its surface, or a fixed word for a surface with a single item.
    QString reference;
    // The text shown, or any JSON value describing the media, job, prompt and source.
    Json content;
    // Keys of the stored objects behind the item; empty ones are ignored.
    QStringList storageKeys;
    // Further keys under which the item is hidden.
    QStringList extraVisibilityKeys;

    // content itself when it is a text, else its JSON text.
    QString contentText() const;
    // The keys under which the item is hidden once reported: the extra keys, "media:" and
    // each storage key, then the content key (left out when a stored object already names a
    // hashed surface's item).
    QStringList visibilityKeys() const;
    // The JSON object posted for a report of this item.
    Json payload(const QString &reportId, const QString &reasonCode, const QString &details) const;
};

// Surfaces whose content key names the item by surface and reference alone, whatever it shows.
bool isUnhashedContentReportSurface(const QString &surface);
