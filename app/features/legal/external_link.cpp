/*
 * Checks an address and hands it to the browser, or to the opener a test has set.
 */
#include "features/legal/external_link.h"

#include <QDesktopServices>

using namespace Qt::StringLiterals;

namespace {

std::function<void(const QUrl &)> &testOpener()
{
    static std::function<void(const QUrl &)> opener;
    return opener;
}

} // namespace

bool isOpenableExternalLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

bool openExternalLink(const QString &url)
{
    // Strict parsing rejects a malformed address instead of repairing it.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!isOpenableExternalLink(parsed))
        return false;
    if (testOpener())
        testOpener()(parsed);
    else
        QDesktopServices::openUrl(parsed);
    // True means the address passed the check; the browser's own result is not looked at.
    return true;
}

void setExternalLinkOpenerForTesting(std::function<void(const QUrl &)> opener)
{
    testOpener() = std::move(opener);
}
