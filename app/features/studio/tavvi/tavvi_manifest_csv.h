#pragma once

#include "core/json.h"

#include <QString>

// The CSV text of a delivery manifest: a header of eleven columns, then one line per item map,
// every cell quoted, CR LF between lines, led by a byte-order mark. Texts that a spreadsheet
// would read as a formula get an apostrophe in front.
QString tavviManifestCsv(const Json &manifest);
