#pragma once

#include "features/video/studio_media_parameter.h"
#include "features/video/video_parameter.h"

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace VideoStudio {

// One video model of the catalogue ("models"."video") and the rules that decide whether and
// how the product-video studio drives it.
struct VideoModelInfo
{
    QString id;
    QString label;
    // Catalogue order; parameters without a name are dropped.
    QList<VideoParameter> parameters;
    // Schema order; inputs without a name or a media kind are dropped.
    QList<StudioMediaParameter> mediaParameters;
    bool advancedConditionalModel = false;
    bool acceptsImages = true;
    bool isDefault = false;
    bool supportsNativeAudio = false;

    static VideoModelInfo fromJson(const Json &json);

    // Whether the studio offers the model: it takes a product image and makes 5, 10 and 15 s.
    bool supportsProductPromo() const;
    // The image input that takes the product image (the first frame).
    std::optional<StudioMediaParameter> primaryImageParameter() const;
    // The image input that takes the closing frame.
    std::optional<StudioMediaParameter> endImageParameter() const;
    bool supportsEndFrame() const { return endImageParameter().has_value(); }
    // The parameters the user edits, in their promo form: neither the prompt, lists nor the
    // media inputs.
    QList<VideoParameter> visibleParameters() const;
    // Name to starting value: a vertical format where one is offered, else the default, else
    // the first enumeration value.
    Json defaultParameterValues() const;
    // The "image_slots" of a video job: media input name to a storage key or a list of keys.
    Json imageSlots(const QString &primaryKey, const std::optional<QString> &endKey) const;

    bool operator==(const VideoModelInfo &) const = default;
};

} // namespace VideoStudio
