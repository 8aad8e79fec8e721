#pragma once

#include <QByteArray>
#include <QString>

// A random version-4 UUID from the system's secure random source, in lower case:
// xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx with y one of 8, 9, a, b.
QString newContentReportId();

// The version-4 UUID made of 16 given random bytes: the version and variant bits are set in
// bytes 6 and 8, the rest is written as it is, in lower case. Empty unless there are 16 bytes.
QString uuidV4FromBytes(QByteArray bytes);
