#pragma once

#include "features/dev_agent/engine/development_activity.h"

#include <QString>

// One activity as "order kind title | details | flags" (R running, F failed), for comparing
// activity logs as text.
inline QString describeActivity(const DevelopmentActivity &activity)
{
    QString flags;
    if (activity.running)
        flags += u'R';
    if (activity.failed)
        flags += u'F';
    return QStringLiteral("%1 %2 %3 | %4 | %5")
        .arg(activity.order)
        .arg(developmentActivityKindName(activity.kind), activity.title, activity.details, flags);
}
