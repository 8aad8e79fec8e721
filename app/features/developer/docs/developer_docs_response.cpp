/*
 * Assembles the whole answer, handing each nested object to the fromJson of its own type. List
 * entries that are no objects are dropped, and absent parts give empty lists, a default page or no
 * neighbour.
 */
#include "features/developer/docs/developer_docs_response.h"

#include "features/developer/docs/developer_docs_read.h"

using namespace DeveloperDocsRead;

namespace {

std::optional<DeveloperDocListItem> nullableListItem(const Json &value)
{
    // Anything but an object means there is no such neighbour, which differs from an item whose
    // texts are all empty.
    if (!value.is_object())
        return std::nullopt;
    return DeveloperDocListItem::fromJson(value);
}

} // namespace

DeveloperDocsResponse DeveloperDocsResponse::fromJson(const Json &json)
{
    DeveloperDocsResponse response;
    for (const Json &item : listValue(member(json, "pages")))
        response.pages.append(DeveloperDocListItem::fromJson(item));
    for (const Json &section : listValue(member(json, "sidebar")))
        response.sidebar.append(DeveloperDocsSection::fromJson(section));
    // page is not optional in the response, so without an object it is read from an empty one and
    // holds the defaults.
    const Json &page = member(json, "page");
    response.page = DeveloperDocPage::fromJson(page.is_object() ? page : Json::object());
    for (const Json &entry : listValue(member(json, "toc")))
        response.toc.append(DeveloperDocTocItem::fromJson(entry));
    response.previous = nullableListItem(member(json, "previous"));
    response.next = nullableListItem(member(json, "next"));
    response.specialSection = stringValue(member(json, "specialSection"));
    return response;
}
