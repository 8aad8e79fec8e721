#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The access level of a turn. Code maps it by position: keep the order.
enum class DevelopmentAccess {
    workspaceWrite,
    readOnly,
    fullAccess,
};

// The bare member name, as JSON and the agent's prompt write it ("workspaceWrite").
QString developmentAccessName(DevelopmentAccess value);
// The member of a bare name; none for another text.
std::optional<DevelopmentAccess> developmentAccessFromName(QStringView name);
// The type name, a point and the member name ("DevelopmentAccess.readOnly").
QString toString(DevelopmentAccess value);
