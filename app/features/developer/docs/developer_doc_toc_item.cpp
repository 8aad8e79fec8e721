/*
 * Reads one heading; a missing level becomes 0, and the level's range is not checked here.
 */
#include "features/developer/docs/developer_doc_toc_item.h"

#include "features/developer/docs/developer_docs_read.h"

using namespace DeveloperDocsRead;

DeveloperDocTocItem DeveloperDocTocItem::fromJson(const Json &json)
{
    return {intValue(member(json, "level")), stringValue(member(json, "text"))};
}
