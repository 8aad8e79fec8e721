/*
 * Builds a project from the server's entry by copying selected fields into its document, and reads
 * stage and title back out of that document on demand.
 */
#include "features/studio/shared/tavvi/tavvi_project.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_read.h"

#include <algorithm>

int TavviProject::stage() const
{
    const qint64 value = TavviRead::optionalInteger(document, "stage").value_or(0);
    // Clamped before narrowing to int, so a huge value cannot wrap: 7 gives 4 and -2 gives 0.
    return int(std::clamp<qint64>(value, 0, 4));
}

Json TavviProject::draft() const
{
    return tavviCopy(document);
}

QString TavviProject::title() const
{
    return TavviRead::requiredText(document, "title");
}

TavviProject TavviProject::fromJson(const Json &entry)
{
    TavviProject project;
    project.id = TavviRead::requiredText(entry, "id");
    project.version = TavviRead::requiredInteger(entry, "version");
    Json document = Json::object();
    for (const char *key :
         {"title", "script", "style", "ratio", "stage", "shots", "characters", "scenes"})
        document[key] = tavviAt(entry, key);
    // Copied only when present, so their absence stays visible in the document.
    for (const char *key : {"junctions", "settings", "webDetails"}) {
        const auto found = entry.find(key);
        if (found != entry.end())
            document[key] = *found;
    }
    // Without episodes, neither key is written; with them, a missing number means episode 1.
    if (!tavviRows(tavviAt(entry, "episodes")).empty()) {
        const Json &number = tavviAt(entry, "episodeNumber");
        document["episodeNumber"] = number.is_null() ? Json(1) : number;
        document["episodes"] = tavviAt(entry, "episodes");
    }
    project.document = std::move(document);
    return project;
}
