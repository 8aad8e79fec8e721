/*
 * Answers documentation requests from two pages compiled into the application. docs() builds both
 * pages afresh in the requested language, finds the wanted one by its slug path and fills a
 * response around it: the page list, a sidebar, the headings and the neighbours on either side.
 * The order of the list in bundledPages() decides the default page as well as previous and next.
 * Nothing is kept between calls but the compiled heading pattern.
 */
#include "features/developer/developer_docs_bundled.h"
#include "features/developer/developer_texts.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace DeveloperDocsBundled {

namespace {

QList<DeveloperDocPage> bundledPages(const QString &locale)
{
    const DeveloperTexts texts(locale == u"zh" ? AppStrings::chinese() : AppStrings::english());
    DeveloperDocPage apiKey;
    apiKey.slug = {u"api-key"_s, u"integration-guide"_s};
    apiKey.slugPath = u"api-key/integration-guide"_s;
    apiKey.href = u"/dashboard/docs/api-key/integration-guide"_s;
    apiKey.title = texts.docsBundledApiKeyTitle();
    apiKey.section = u"api-key"_s;
    apiKey.sectionLabel = texts.docsBundledApiKeySection();
    apiKey.order = 20;
    apiKey.body = texts.docsBundledApiKeyBody();
    // Set on both pages whatever the locale, for the Chinese texts too.
    apiKey.localeFallback = true;
    DeveloperDocPage billing;
    billing.slug = {u"billing"_s};
    billing.slugPath = u"billing"_s;
    billing.href = u"/dashboard/docs/billing"_s;
    billing.title = texts.docsBundledBillingTitle();
    billing.section = u"billing"_s;
    billing.sectionLabel = texts.docsBundledBillingSection();
    billing.order = 70;
    billing.body = texts.docsBundledBillingBody();
    billing.localeFallback = true;
    return {apiKey, billing};
}

DeveloperDocListItem listItemFromPage(const DeveloperDocPage &page)
{
    return {page.slugPath, page.href, page.title, page.section, page.sectionLabel};
}

qsizetype indexOfSlug(const QList<DeveloperDocPage> &pages, const QString &slugPath)
{
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (pages.at(i).slugPath == slugPath)
            return i;
    }
    return -1;
}

std::optional<DeveloperDocListItem>
neighbor(const QList<DeveloperDocPage> &pages, const DeveloperDocPage &page, int offset)
{
    const qsizetype index = indexOfSlug(pages, page.slugPath);
    if (index < 0)
        return std::nullopt;
    // An offset of -1 from the first page gives position -1, and +1 from the second of two gives
    // 2; both lie outside the list and yield no neighbour.
    const qsizetype position = index + offset;
    if (position < 0 || position >= pages.size())
        return std::nullopt;
    return listItemFromPage(pages.at(position));
}

} // namespace

QList<DeveloperDocTocItem> tocForPage(const DeveloperDocPage &page)
{
    // Group 1 holds the hashes, so its length is the heading level: "### Keys" gives 3 and "Keys".
    // Neither "# Keys" nor "#### Keys" matches, because whitespace must follow right after two or
    // three hashes.
    static const QRegularExpression kHeading(u"^(#{2,3})\\s+(.+)$"_s);
    QList<DeveloperDocTocItem> toc;
    for (const QString &rawLine : page.body.split(u'\n')) {
        const QRegularExpressionMatch match = kHeading.match(rawLine.trimmed());
        if (match.hasMatch())
            toc.append({int(match.capturedLength(1)), match.captured(2).trimmed()});
    }
    return toc;
}

std::optional<DeveloperDocsResponse> docs(const QString &locale, const QString &slug)
{
    const QList<DeveloperDocPage> pages = bundledPages(locale);
    const QString wanted = slug.trimmed();
    const qsizetype index = wanted.isEmpty() ? 0 : indexOfSlug(pages, wanted);
    if (index < 0)
        return std::nullopt;
    DeveloperDocsResponse response;
    response.page = pages.at(index);
    for (const DeveloperDocPage &page : pages)
        response.pages.append(listItemFromPage(page));
    // Indexes both pages directly, so bundledPages() must return at least two; a third would need
    // its own section here.
    response.sidebar = {
        DeveloperDocsSection{pages.at(0).sectionLabel, {listItemFromPage(pages.at(0))}},
        DeveloperDocsSection{pages.at(1).sectionLabel, {listItemFromPage(pages.at(1))}},
    };
    response.toc = tocForPage(response.page);
    response.previous = neighbor(pages, response.page, -1);
    response.next = neighbor(pages, response.page, 1);
    if (response.page.slugPath == u"api-key/integration-guide")
        response.specialSection = DeveloperDocsResponse::kIntegrationGuideSection;
    return response;
}

} // namespace DeveloperDocsBundled
