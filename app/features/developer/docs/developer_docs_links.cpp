/*
 * Takes documentation paths apart and puts them together, all on one root path. hrefForSlug builds
 * the paths that slugFromHref recognises, while title and section are derived from the slug's text
 * alone.
 */
#include "features/developer/docs/developer_docs_links.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace DeveloperDocsLinks {

namespace {

const QString kDocsRoot = u"/dashboard/docs"_s;

} // namespace

std::optional<QString> slugFromHref(const QUrl &url)
{
    const QString path = url.path();
    if (path == kDocsRoot)
        return QString();
    // The added slash keeps a path such as "/dashboard/docsets" from counting as documentation.
    const QString prefix = kDocsRoot + u'/';
    if (path.startsWith(prefix))
        return path.mid(prefix.size());
    return std::nullopt;
}

QString titleFromSlug(const QString &slug)
{
    const QStringList segments = slug.split(u'/', Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return {};
    // "guides/api-keys" gives "Api keys".
    QString title = segments.constLast();
    title.replace(u'-', u' ');
    if (!title.isEmpty())
        title[0] = title.at(0).toUpper();
    return title;
}

QString sectionFromSlug(const QString &slug)
{
    const QStringList segments = slug.split(u'/', Qt::SkipEmptyParts);
    return segments.isEmpty() ? QString() : segments.constFirst();
}

QString hrefForSlug(const QString &slug)
{
    return slug.isEmpty() ? kDocsRoot : kDocsRoot + u'/' + slug;
}

QUrl webUrl(const QUrl &apiBase, const QString &path)
{
    QUrl url = apiBase;
    url.setPath(path.isEmpty() ? kDocsRoot : path);
    // A null string removes the query together with its "?"; an empty one would leave the "?"
    // standing. The same holds for the fragment and its "#".
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

} // namespace DeveloperDocsLinks
