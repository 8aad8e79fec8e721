/*
 * Turns failures, money and plain amounts into display text.
 */
#include "features/account/org_page_format.h"

#include "core/api/api_request_exception.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace OrgPageFormat {

QString readableError(const std::exception_ptr &failure)
{
    QString text;
    try {
        // Rethrowing makes the stored type available to the handlers. The first match wins, so an
        // ApiRequestException returns before the prefix is cut. The failure must not be null.
        std::rethrow_exception(failure);
    } catch (const ApiRequestException &error) {
        return error.toString();
    } catch (const AppException &error) {
        text = error.message();
    } catch (const std::exception &error) {
        text = QString::fromUtf8(error.what());
    } catch (...) {
        text = u"Exception: unknown failure"_s;
    }
    const QString prefix = u"Exception: "_s;
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

QString money(double amount)
{
    return u"$"_s + QString::number(amount, 'f', 2);
}

QString plainAmount(double value)
{
    // Infinity equals its own truncation, so the finite check keeps it out of this branch. Below,
    // it prints without a point and is not trimmed.
    if (std::isfinite(value) && std::trunc(value) == value)
        return QString::number(value, 'f', 0);
    QString text = QString::number(value, 'f', 2);
    // The longest tail of zeros, with the point before them when only zeros follow it.
    if (text.contains(u'.')) {
        // 3.999 is rounded to "4.00", loses both zeros and then the point.
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

} // namespace OrgPageFormat
