#pragma once

#include "core/json.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// Transitions at the cuts of an exported episode and the subtitle text of its captions.

// {"transition", "durationSec", "reason"} for the cut from one shot to the next; script is
// the planned junction, or null.
Json suggestTavviJunction(const Json &from, const Json &to, const Json &script);

// The export's junctions {"fromShotId", "toShotId", "transition", "durationSec"} between
// neighbouring selected shots. overrides are keyed "from:to"; videoShots holds the shot as
// its selected video job was given it.
Json tavviExportJunctions(const Json &shots,
                          const QSet<qint64> &selectedIds,
                          const Json &overrides,
                          const Json &scriptJunctions,
                          const QHash<qint64, Json> &videoShots);

// The captions ({"start", "end", "text"}, seconds) as SubRip text; non-number times fail.
QString tavviSrt(const Json &captions);
