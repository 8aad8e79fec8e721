#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// What one entry of a run's activity log is.
enum class DevelopmentActivityKind {
    command,
    fileAdded,
    fileEdited,
    fileRemoved,
    tool,
    message,
    diagnostic,
};

// The bare member name, as JSON and the agent's prompt write it ("command").
QString developmentActivityKindName(DevelopmentActivityKind value);
// The member of a bare name; none for another text.
std::optional<DevelopmentActivityKind> developmentActivityKindFromName(QStringView name);
// The type name, a point and the member name ("DevelopmentActivityKind.fileAdded").
QString toString(DevelopmentActivityKind value);
