#include "platform/external_link.h"

#include <QDesktopServices>

using namespace Qt::StringLiterals;

namespace {

std::function<bool(const QUrl &)> &testOpener()
{
    static std::function<bool(const QUrl &)> opener;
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
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!isOpenableExternalLink(parsed))
        return false;
    if (testOpener())
        return testOpener()(parsed);
    return QDesktopServices::openUrl(parsed);
}

void setExternalLinkOpenerForTesting(std::function<bool(const QUrl &)> opener)
{
    testOpener() = std::move(opener);
}
