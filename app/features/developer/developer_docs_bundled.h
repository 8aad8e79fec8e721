#pragma once

#include "features/developer/docs/developer_doc_page.h"
#include "features/developer/docs/developer_doc_toc_item.h"
#include "features/developer/docs/developer_docs_response.h"

#include <QList>
#include <QString>

#include <optional>

// The two documents built into the application, answered when the service has none.
namespace DeveloperDocsBundled {

// "zh" gives the Chinese documents, any other locale the English ones; the slug is trimmed,
// empty gives the first document and an unknown one gives none.
std::optional<DeveloperDocsResponse> docs(const QString &locale, const QString &slug);
// The second- and third-level headings of the body, line by line (code blocks included).
QList<DeveloperDocTocItem> tocForPage(const DeveloperDocPage &page);

} // namespace DeveloperDocsBundled
