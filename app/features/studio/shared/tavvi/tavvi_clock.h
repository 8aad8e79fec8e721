#pragma once

#include <QString>

#include <functional>

// The moments written into Tavvi documents ("created" of versions and script history), read
// from one microsecond UTC clock that tests replace.

// Microseconds since the Unix epoch.
using TavviClockSource = std::function<qint64()>;

// Replaces the clock; an empty function restores the system clock.
void setTavviClock(TavviClockSource source);
// Now, in microseconds since the Unix epoch.
qint64 tavviMicroseconds();
// Now, in UTC with milliseconds, then microseconds when they are not zero, and "Z":
// "2026-01-02T03:04:05.123Z", "2026-01-02T03:04:05.123456Z".
QString tavviNow();
// The same text of a given moment.
QString tavviTimeText(qint64 microsecondsSinceEpoch);
