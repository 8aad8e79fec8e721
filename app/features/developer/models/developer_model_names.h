#pragma once

#include <QString>

// Readable names for the catalogue's model identifiers (vendor and region prefixes, release
// dates, version suffixes). Patterns are written as the service's other clients write them,
// through the JavaScript-style adapter.

// The service's display text where it is a readable name, else the identifier in words.
QString
developerModelDisplayName(const QString &displayText, const QString &name, const QString &provider);

namespace DeveloperModelNames {

// An identifier turned into words: "anthropic.claude-3-5-sonnet-20240620-v1:0" reads
// "Claude 3.5 Sonnet".
QString humanize(const QString &identifier);
// No white space, and at least one of ".", "/", "_", "-".
bool looksLikeIdentifier(const QString &text);

} // namespace DeveloperModelNames
