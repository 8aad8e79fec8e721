#pragma once

#include "features/video/product_video_director_input.h"
#include "features/video/product_video_option.h"
#include "features/video/product_video_prompt_input.h"

#include "core/json.h"

#include <QList>
#include <QString>

// The product video's director: the prompts and the plan composed from the creative fields
// and the brief. Pure and deterministic; every text is English whatever the interface speaks,
// with the user's own texts inserted as typed.
namespace VideoStudio {

// The base video prompt.
QString buildProductVideoPrompt(const ProductVideoPromptInput &input);
// The creative director plan ("product-video-director-v1"), keys in a fixed order.
Json buildProductVideoDirectorPlan(const ProductVideoDirectorInput &input);
// The prompt sent with the video job: the base prompt and the plan pretty-printed.
QString buildDirectedProductVideoPrompt(const QString &basePrompt, const Json &plan);
// The prompt of a keyframe image; role "last" is the closing frame (any other the opening
// one), retryIndex above 0 its similarity retry.
QString buildProductKeyframePrompt(const Json &plan,
                                   const ProductVideoDirectorInput &input,
                                   const QString &role,
                                   int retryIndex = 0);

// The prompt of a brief option: the custom text for a negative index when it is not blank,
// else the chosen entry's prompt (the first one's for an index out of range), trimmed.
QString optionPrompt(const QList<ProductVideoOption> &options, int index, const QString &custom);
// The scene intent object of a corpus: "kind", "summary", "semanticRequired",
// "requiredEvidence", "forbiddenElements".
Json sceneIntent(const QString &corpus);
// Whether the plan asks for a visible human action.
bool humanParticipationRequired(const QString &corpus, const QString &sceneKind);

} // namespace VideoStudio
