/*
 * Small readers for loose workflow JSON: two hand over to the shared studio helpers and the third
 * checks a status against a fixed list.
 */
#include "features/studio/shared/studio_workflow_values.h"

#include "features/studio/shared/studio_json.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QList<Json> studioRows(const Json &value)
{
    return StudioJson::mapList(value);
}

Json studioMap(const Json &value)
{
    return StudioJson::map(value);
}

bool studioJobActive(const Json &status)
{
    static const QStringList kActive = {u"queued"_s,
                                        u"leased"_s,
                                        u"running"_s,
                                        u"submitted"_s,
                                        u"polling"_s,
                                        u"processing"_s,
                                        u"generating"_s};
    // The type test must come first, so null or a number is simply not active. Case counts:
    // "Queued" does not match.
    return status.is_string() && kActive.contains(JsonRead::toString(status));
}
