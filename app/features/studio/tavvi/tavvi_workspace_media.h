#pragma once

#include "core/json.h"
#include "core/shared_task.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

// The workspace's choices over the jobs' media: export selection, speech and captions.
struct TavviWorkspaceMedia
{
    // The most job posters kept; the oldest goes first.
    static constexpr qsizetype kPosterLimit = 6;

    // Job id and its poster bytes, fetched or being fetched, oldest first.
    QList<std::pair<QString, SharedTask<QByteArray>>> posters;
    // The shots chosen for export, in shot order.
    QList<qint64> exportShots;
    // The shots with a usable video as the last selection sync found them, in shot order.
    QList<qint64> exportCandidates;
    // Transition settings being edited, by junction key.
    QMap<QString, Json> transitions;
    std::optional<QString> exportId;
    bool reexportOpen = false;
    bool autoSubtitles = true;
    // The chosen speech job; empty for none.
    QString audioTrackId;
    // Mix the speech with 35% of the original sound instead of replacing it.
    bool audioMix = false;
    QString speechText;
    // The export whose captions are being edited.
    std::optional<QString> captionSourceId;
    Json captions = Json::array();
    // The JSON text of the captions as last loaded; the caption dirty test compares with it.
    QByteArray captionsSaved = QByteArrayLiteral("[]");
    // The expanded sections of the speech settings, by their storage keys.
    QSet<QString> speechOpen;
};
