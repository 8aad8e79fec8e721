/*
 * Builds identifiers from a microsecond clock and four random numbers. Both come from functions
 * held by the source, so a source with fixed functions gives repeatable identifiers.
 */
#include "features/studio/shared/studio_key_source.h"

#include <QRandomGenerator>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Joins four numbers in hexadecimal. The width is a minimum for each: 171 becomes "000000ab" at
// width 8 and "ab" at width 0.
QString randomDigits(const StudioKeySource &source, int width)
{
    QString digits;
    for (int i = 0; i < 4; ++i)
        digits += u"%1"_s.arg(source.random32(), width, 16, QChar(u'0'));
    return digits;
}

} // namespace

StudioKeySource StudioKeySource::system()
{
    return {
        .microsecondsSinceEpoch =
            [] {
                // QDateTime stops at milliseconds.
                return qint64(std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count());
            },
        .random32 = [] { return QRandomGenerator::system()->generate(); },
    };
}

// With 32 bit numbers the random part is always 4 x 8 = 32 digits.
QString StudioKeySource::idempotencyKey(QStringView prefix) const
{
    return prefix.toString() + u':' + QString::number(microsecondsSinceEpoch()) + u':' +
           randomDigits(*this, 8);
}

// Unpadded, so the random part varies from 4 to 32 digits and its length must not be relied on.
QString StudioKeySource::operationId() const
{
    return u"studio-app:"_s + QString::number(microsecondsSinceEpoch()) + u':' +
           randomDigits(*this, 0);
}

QString studioOperationId()
{
    return StudioKeySource::system().operationId();
}
