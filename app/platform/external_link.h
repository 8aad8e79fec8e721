#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Links shown to the user, many of them from the server, open in the external browser only
// when they are absolute http or https addresses; anything else opens nothing.
bool isOpenableExternalLink(const QUrl &url);
// Hands url to the desktop when it is openable. True when the desktop accepted it; false for a
// link that is not openable or that the desktop refused, so the caller can say so.
bool openExternalLink(const QString &url);

// For tests: answers in place of the desktop (true to accept) until reset with an empty one.
void setExternalLinkOpenerForTesting(std::function<bool(const QUrl &)> opener);
