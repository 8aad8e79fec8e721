#pragma once

#include "features/video/product_video_option.h"
#include "features/video/product_video_suggestion.h"

#include "core/json.h"

#include <QList>
#include <QString>

namespace VideoStudio {

// The server's brief of a product: names and summaries for the page and for prompts, the
// suggestions of the creative fields and the four option lists.
struct ProductVideoBrief
{
    QString locale;
    QString productName;
    QString promptProductName;
    QString summary;
    QString promptSummary;
    QList<ProductVideoSuggestion> productNameSuggestions;
    QList<ProductVideoSuggestion> sellingPointSuggestions;
    QList<ProductVideoSuggestion> brandStyleSuggestions;
    QList<ProductVideoSuggestion> videoDirectionSuggestions;
    QList<ProductVideoOption> colorPalettes;
    QList<ProductVideoOption> targetAudiences;
    QList<ProductVideoOption> environments;
    QList<ProductVideoOption> adConcepts;

    static ProductVideoBrief fromJson(const Json &json);
    // The thirteen keys in the order of the fields.
    Json toJson() const;

    bool operator==(const ProductVideoBrief &) const = default;
};

} // namespace VideoStudio
