/*
 * Derives an episode's heading and card figures from the JSON document and the job list, changing
 * neither. TavviEpisodeFigures::of reads the shot entries once, then uses them for the group
 * count, the duration total, the micro-shot count and the matching of finished jobs.
 */
#include "features/studio/tavvi/tavvi_episode_figures.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"
#include "features/studio/tavvi/tavvi_shot_groups.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

// The duration total as the number's plain text: an integer while every duration is one.
QString durationText(const Json &entries)
{
    // Integers and decimals are summed apart, so a list of integers never passes through a double.
    // Entries without a numeric duration add nothing: 4 and 2.5 give "6.5", and an empty list
    // gives "0".
    qint64 whole = 0;
    double total = 0;
    bool decimal = false;
    for (const Json &entry : entries) {
        const Json &duration = tavviAt(entry, "duration");
        if (duration.is_number_integer())
            whole += duration.get<qint64>();
        else if (duration.is_number()) {
            decimal = true;
            total += duration.get<double>();
        }
    }
    if (!decimal)
        return QString::number(whole);
    QString text = QString::number(total + double(whole), 'g', QLocale::FloatingPointShortest);
    // 2.5 + 1.5 is formatted as "4"; the added ".0" still shows that decimals went into it.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QString tavviEpisodeName(const TavviStrings &texts, const Json &episode)
{
    QString name = texts.deskEpisode(JsonRead::integer(episode, "number"));
    const QString title = tavviTrimmed(JsonRead::string(episode, "title"));
    if (!title.isEmpty())
        name += QStringLiteral(" · ") + title;
    return name;
}

TavviEpisodeFigures
TavviEpisodeFigures::of(const Json &document, const Json &episode, const QList<TavviJob> &jobs)
{
    const qint64 number = JsonRead::integer(episode, "number");
    const Json entries = tavviRows(tavviAt(episode, "shots"));
    TavviEpisodeFigures figures;
    figures.groups = qint64(entries.size());
    figures.seconds = durationText(entries);

    // Only this episode's groups: the document is not copied once per episode.
    const std::string key = tavviKey(number);
    Json groups = Json::object();
    groups[key] = tavviPath(document, {"webDetails", "shotGroups", key});
    const Json scope = {{"episodeNumber", number}, {"webDetails", {{"shotGroups", groups}}}};
    for (const Json &entry : entries)
        figures.shots += qint64(tavviAt(tavviShotGroup(scope, entry), "shots").size());

    const QString version = tavviVersionId(document, number);
    // Sets of shot ids, so repeated results count once: two succeeded image jobs for shot 7 add
    // one storyboard.
    QSet<qint64> images;
    QSet<qint64> videos;
    for (const TavviJob &job : jobs) {
        // The shotId test also guards the dereference at the insert below.
        if (job.episodeNumber != number || job.episodeVersionId != version || !job.succeeded() ||
            !job.shotId || (job.kind != u"image" && job.kind != u"video"))
            continue;
        // A job counts only while a present entry matches it, so results for a shot that has left
        // the episode drop out.
        const bool matches = std::any_of(entries.begin(), entries.end(), [&job](const Json &entry) {
            return job.matchesShot(entry);
        });
        if (matches)
            (job.kind == u"image" ? images : videos).insert(*job.shotId);
    }
    figures.storyboards = images.size();
    figures.videos = videos.size();
    return figures;
}
