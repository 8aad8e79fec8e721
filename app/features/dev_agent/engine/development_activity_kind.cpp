/*
 * Translates activity kinds to and from text through one table indexed by the enum's value; a new
 * kind needs its name at the same position here.
 */
#include "features/dev_agent/engine/development_activity_kind.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// In declaration order.
const std::array kNames{
    u"command"_s,
    u"fileAdded"_s,
    u"fileEdited"_s,
    u"fileRemoved"_s,
    u"tool"_s,
    u"message"_s,
    u"diagnostic"_s,
};

} // namespace

QString developmentActivityKindName(DevelopmentActivityKind value)
{
    // A value past the table makes at() throw std::out_of_range instead of reading beyond it.
    return kNames.at(static_cast<std::size_t>(value));
}

std::optional<DevelopmentActivityKind> developmentActivityKindFromName(QStringView name)
{
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name)
            return static_cast<DevelopmentActivityKind>(i);
    }
    return std::nullopt;
}

QString toString(DevelopmentActivityKind value)
{
    return u"DevelopmentActivityKind."_s + developmentActivityKindName(value);
}
