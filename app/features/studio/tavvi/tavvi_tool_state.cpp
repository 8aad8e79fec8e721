#include "features/studio/tavvi/tavvi_tool_state.h"

#include "core/app_exception.h"
#include "core/preferences.h"

using namespace Qt::StringLiterals;

QString tavviToolFailureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppException &appFailure) {
        // Request failures and format errors alike carry their message.
        return appFailure.message();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return u"unknown failure"_s;
    }
}

bool tavviToolStore(Preferences &preferences, const QString &key, const QString &text)
{
    const Json before = preferences.value(key);
    if (preferences.setString(key, text))
        return true;
    // The store keeps an unwritten value for the run.
    if (before.is_null())
        preferences.remove(key);
    else
        preferences.setValue(key, before);
    return false;
}
