#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// What the user attached to a turn, in the order the attachment menu offers them.
enum class DevelopmentAttachmentKind {
    file,
    image,
    folder,
};

// The bare member name, as JSON and the agent's prompt write it ("file").
QString developmentAttachmentKindName(DevelopmentAttachmentKind value);
// The member of a bare name; none for another text.
std::optional<DevelopmentAttachmentKind> developmentAttachmentKindFromName(QStringView name);
// The type name, a point and the member name ("DevelopmentAttachmentKind.image").
QString toString(DevelopmentAttachmentKind value);
