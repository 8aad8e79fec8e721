/*
 * Builds a documentation page from JSON with the lenient readers, so that even an empty object
 * gives a complete page of default values.
 */
#include "features/developer/docs/developer_doc_page.h"

#include "features/developer/docs/developer_docs_read.h"

using namespace DeveloperDocsRead;

DeveloperDocPage DeveloperDocPage::fromJson(const Json &json)
{
    DeveloperDocPage page;
    page.slug = stringList(member(json, "slug"));
    // slug has to be read before this line, since its joined segments replace a missing or empty
    // slugPath.
    page.slugPath = stringValue(member(json, "slugPath"), page.slug.join(u'/'));
    page.href = stringValue(member(json, "href"));
    page.title = stringValue(member(json, "title"));
    page.section = stringValue(member(json, "section"));
    page.sectionLabel = stringValue(member(json, "sectionLabel"));
    page.order = intValue(member(json, "order"));
    page.body = stringValue(member(json, "body"));
    // Only the JSON true: a text "true" is no promise from the server.
    page.localeFallback = member(json, "localeFallback") == Json(true);
    return page;
}
