#pragma once

#include "features/developer/docs/developer_doc_list_item.h"
#include "features/developer/docs/developer_doc_page.h"
#include "features/developer/docs/developer_doc_toc_item.h"
#include "features/developer/docs/developer_docs_section.h"

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

// The answer for one documentation page, with everything the browser draws around it.
struct DeveloperDocsResponse
{
    // Marks the page that shows the integration guide below its body.
    static inline const QString kIntegrationGuideSection =
        QStringLiteral("api-key-integration-guide");

    QList<DeveloperDocListItem> pages;
    QList<DeveloperDocsSection> sidebar;
    DeveloperDocPage page;
    QList<DeveloperDocTocItem> toc;
    std::optional<DeveloperDocListItem> previous;
    std::optional<DeveloperDocListItem> next;
    QString specialSection;

    static DeveloperDocsResponse fromJson(const Json &json);
};
