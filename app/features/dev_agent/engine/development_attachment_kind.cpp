/*
 * Converts attachment kinds to and from their bare names through one table, whose index is the
 * enumerator's value in both directions.
 */
#include "features/dev_agent/engine/development_attachment_kind.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// In declaration order.
const std::array kNames{
    u"file"_s,
    u"image"_s,
    u"folder"_s,
};

} // namespace

QString developmentAttachmentKindName(DevelopmentAttachmentKind value)
{
    // A value past the table makes at() throw std::out_of_range, so a new enumerator needs its
    // name in the table.
    return kNames.at(static_cast<std::size_t>(value));
}

std::optional<DevelopmentAttachmentKind> developmentAttachmentKindFromName(QStringView name)
{
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name)
            return static_cast<DevelopmentAttachmentKind>(i);
    }
    return std::nullopt;
}

QString toString(DevelopmentAttachmentKind value)
{
    return u"DevelopmentAttachmentKind."_s + developmentAttachmentKindName(value);
}
