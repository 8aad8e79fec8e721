#pragma once

#include "features/developer/docs/developer_doc_list_item.h"

#include "core/json.h"

#include <QList>
#include <QString>

// One sidebar group of the documentation.
struct DeveloperDocsSection
{
    QString label;
    QList<DeveloperDocListItem> items;

    static DeveloperDocsSection fromJson(const Json &json);
};
