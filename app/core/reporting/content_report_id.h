#pragma once

#include <QString>

// A random version-4 UUID from the system's secure random source, in lower case:
// xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx with y one of 8, 9, a, b.
QString newContentReportId();
