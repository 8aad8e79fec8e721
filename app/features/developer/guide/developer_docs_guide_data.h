#pragma once

#include "features/developer/guide/developer_docs_guide_model.h"

#include <QList>
#include <QString>

#include <optional>

// What the integration guide shows: the key as its examples carry it and the gateway's models
// in the gateway's order.
struct DeveloperDocsGuideData
{
    QString maskedKey;
    QList<DeveloperDocsGuideModel> models;

    // None without models; else the model named like selected, or the first.
    std::optional<DeveloperDocsGuideModel>
    selectedFor(const std::optional<DeveloperDocsGuideModel> &selected) const;

    bool operator==(const DeveloperDocsGuideData &) const = default;
};
