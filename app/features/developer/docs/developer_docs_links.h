#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Where documentation links lead: paths under "/dashboard/docs" stay in the application on
// any host, everything else goes to the browser.
namespace DeveloperDocsLinks {

// The slug of a documentation path ("" for the index itself); none for any other path.
std::optional<QString> slugFromHref(const QUrl &url);
// The last segment with dashes as spaces and its first letter raised; empty without one.
QString titleFromSlug(const QString &slug);
// The first non-empty segment.
QString sectionFromSlug(const QString &slug);
// "/dashboard/docs/<slug>", or "/dashboard/docs" for an empty slug.
QString hrefForSlug(const QString &slug);
// apiBase with its path replaced ("/dashboard/docs" when empty), no query and no fragment.
QUrl webUrl(const QUrl &apiBase, const QString &path);

} // namespace DeveloperDocsLinks
