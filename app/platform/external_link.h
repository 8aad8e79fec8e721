#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>

// Links shown to the user, many of them from the server, open in the external browser only
// when they are absolute http or https addresses; anything else opens nothing.
bool isOpenableExternalLink(const QUrl &url);
// Hands url to the desktop when it is openable. True when the desktop accepted it; false for a
// link that is not openable or that the desktop refused, so the caller can say so.
bool openExternalLink(const QString &url);

// Like openExternalLink, but waits for the desktop's opener to say whether it managed: an
// opener that exits with a failure (no browser, say) is a refusal. One still running after a
// short while has started a browser and waits for it, which counts as accepted.
QCoro::Task<bool> openExternalLinkChecked(QString url);

// For tests: answers in place of the desktop (true to accept) until reset with an empty one.
void setExternalLinkOpenerForTesting(std::function<bool(const QUrl &)> opener);
