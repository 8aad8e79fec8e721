/*
 * Turns one JSON object into a page reference through the lenient readers, so a missing or
 * mistyped member leaves an empty text instead of failing.
 */
#include "features/developer/docs/developer_doc_list_item.h"

#include "features/developer/docs/developer_docs_read.h"

using namespace DeveloperDocsRead;
using namespace Qt::StringLiterals;

DeveloperDocListItem DeveloperDocListItem::fromJson(const Json &json)
{
    DeveloperDocListItem item;
    // Without a usable slugPath the slug list is joined: ["guides","keys"] gives "guides/keys".
    item.slugPath =
        stringValue(member(json, "slugPath"), stringList(member(json, "slug")).join(u'/'));
    item.href = stringValue(member(json, "href"));
    item.title = stringValue(member(json, "title"));
    item.section = stringValue(member(json, "section"));
    item.sectionLabel = stringValue(member(json, "sectionLabel"));
    return item;
}
