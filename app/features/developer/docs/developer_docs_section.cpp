/*
 * Reads one sidebar group with its items in the order given; items that are no objects are
 * skipped.
 */
#include "features/developer/docs/developer_docs_section.h"

#include "features/developer/docs/developer_docs_read.h"

using namespace DeveloperDocsRead;

DeveloperDocsSection DeveloperDocsSection::fromJson(const Json &json)
{
    DeveloperDocsSection section;
    section.label = stringValue(member(json, "label"));
    for (const Json &item : listValue(member(json, "items")))
        section.items.append(DeveloperDocListItem::fromJson(item));
    return section;
}
