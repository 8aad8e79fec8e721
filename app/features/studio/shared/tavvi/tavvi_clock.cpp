/*
 * Produces the UTC time texts of Tavvi documents. tavviNow reads the replaceable source once and
 * formats the value with tavviTimeText, so both parts of the fraction belong to one moment.
 */
#include "features/studio/shared/tavvi/tavvi_clock.h"

#include <QDateTime>
#include <QTimeZone>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

TavviClockSource &clockSource()
{
    static TavviClockSource source;
    return source;
}

qint64 systemMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Floor division, so a moment before the epoch keeps a non-negative fraction.
qint64 floorDivided(qint64 value, qint64 divisor)
{
    // C++ division rounds toward zero: -1 / 1000 gives 0 with remainder -1. Lowering the quotient
    // to -1 leaves 999 microseconds.
    const qint64 quotient = value / divisor;
    return (value % divisor < 0) ? quotient - 1 : quotient;
}

} // namespace

void setTavviClock(TavviClockSource source)
{
    clockSource() = std::move(source);
}

qint64 tavviMicroseconds()
{
    return clockSource() ? clockSource()() : systemMicroseconds();
}

QString tavviNow()
{
    return tavviTimeText(tavviMicroseconds());
}

QString tavviTimeText(qint64 microsecondsSinceEpoch)
{
    const qint64 milliseconds = floorDivided(microsecondsSinceEpoch, 1000);
    const qint64 micros = microsecondsSinceEpoch - milliseconds * 1000;
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::utc());
    QString text = moment.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
    // Padding to three digits keeps the place value: 7 microseconds after .123 gives .123007.
    if (micros != 0)
        text += u"%1"_s.arg(micros, 3, 10, QLatin1Char('0'));
    return text + u'Z';
}
