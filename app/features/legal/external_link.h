#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Links shown to the user, many of them from the server, open in the external browser only
// when they are absolute http or https addresses; anything else opens nothing.
bool isOpenableExternalLink(const QUrl &url);
// Opens url in the default browser when it is openable; true when it was handed over.
bool openExternalLink(const QString &url);

// For tests: receives the addresses instead of the browser until reset with an empty one.
void setExternalLinkOpenerForTesting(std::function<void(const QUrl &)> opener);
