#pragma once

#include "features/studio/shared/tavvi/tavvi_job.h"

#include "core/json.h"

#include <QList>
#include <QString>

class TavviStrings;

// "Episode <n>", then " · " and the trimmed title when it has one.
QString tavviEpisodeName(const TavviStrings &texts, const Json &episode);

// The figures of one episode card of the episode manager.
struct TavviEpisodeFigures
{
    // Shot entries, micro-shots of their groups and the total duration as written.
    qint64 groups = 0;
    qint64 shots = 0;
    QString seconds;
    // Distinct shots with a finished image and video of the episode's current version.
    qint64 storyboards = 0;
    qint64 videos = 0;

    // The figures of episode (an entry of tavviEpisodes(document)); jobs are those not hidden.
    static TavviEpisodeFigures
    of(const Json &document, const Json &episode, const QList<TavviJob> &jobs);
};
