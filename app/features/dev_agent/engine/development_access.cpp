/*
 * Translates access levels to and from text through one table indexed by the enum's value, so both
 * directions agree while the table keeps the enum's order.
 */
#include "features/dev_agent/engine/development_access.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// In declaration order.
const std::array kNames{
    u"workspaceWrite"_s,
    u"readOnly"_s,
    u"fullAccess"_s,
};

} // namespace

QString developmentAccessName(DevelopmentAccess value)
{
    return kNames.at(static_cast<std::size_t>(value));
}

std::optional<DevelopmentAccess> developmentAccessFromName(QStringView name)
{
    // The match is exact and case-sensitive: "readOnly" is found at index 1, "readonly" nowhere.
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name)
            return static_cast<DevelopmentAccess>(i);
    }
    return std::nullopt;
}

QString toString(DevelopmentAccess value)
{
    return u"DevelopmentAccess."_s + developmentAccessName(value);
}
