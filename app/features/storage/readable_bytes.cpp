#include "features/storage/readable_bytes.h"

#include <cmath>

namespace {

// printf rounds an exact half to even ("1.25" gives "1.2"); the storage views round it up,
// as the usage label does. Quotients of a count by powers of 1024 are exact in a double, so
// the half is seen as it is.
QString rounded(double value, int decimals)
{
    const double scale = decimals == 0 ? 1.0 : 10.0;
    const double steps = std::floor(value * scale + 0.5);
    return QString::number(steps / scale, 'f', decimals);
}

QString scaled(double value, const char *unit)
{
    return rounded(value, value < 10 ? 1 : 0) + QLatin1Char(' ') + QLatin1String(unit);
}

} // namespace

QString readableBytes(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    const double kilo = double(bytes) / 1024.0;
    if (kilo < 1024)
        return scaled(kilo, "KB");
    const double mega = kilo / 1024.0;
    if (mega < 1024)
        return scaled(mega, "MB");
    return scaled(mega / 1024.0, "GB");
}
