#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace VideoStudio {

// The style of one advertising overlay; its JSON keys are the field names.
struct VideoTextOverlayStyle
{
    // "clean", "banner", "badge" or "endcard".
    QString preset = QStringLiteral("endcard");
    // "sans", "serif" or "mono".
    QString fontFamily = QStringLiteral("sans");
    // 36, 48, 60, 72 or 84.
    int fontSize = 60;
    // "#RRGGBB", upper case.
    QString color = QStringLiteral("#FFFFFF");
    std::optional<QString> backgroundColor;
    QString outlineColor = QStringLiteral("#000000");
    bool bold = true;
    // "top", "center" or "bottom".
    QString position = QStringLiteral("top");
    // "left", "center" or "right".
    QString align = QStringLiteral("center");
    // "none", "fade" or "pop".
    QString animation = QStringLiteral("fade");

    // What copyWith replaces; the preset always stays.
    struct Changes
    {
        std::optional<QString> align;
        std::optional<QString> animation;
        std::optional<QString> backgroundColor;
        std::optional<bool> bold;
        // Removes the background whatever backgroundColor says.
        bool clearBackgroundColor = false;
        std::optional<QString> color;
        std::optional<QString> fontFamily;
        std::optional<int> fontSize;
        std::optional<QString> outlineColor;
        std::optional<QString> position;
    };

    // Unknown values fall back to the defaults above; an empty map has no background.
    static VideoTextOverlayStyle fromJson(const Json &json);
    // The ten keys in field order, "backgroundColor" null when there is none.
    Json toJson() const;
    VideoTextOverlayStyle copyWith(const Changes &changes) const;

    // The fixed styles.
    static VideoTextOverlayStyle defaultDraft();
    static VideoTextOverlayStyle endCard();
    static VideoTextOverlayStyle banner();
    static VideoTextOverlayStyle clean();
    static VideoTextOverlayStyle badge();

    bool operator==(const VideoTextOverlayStyle &) const = default;
};

} // namespace VideoStudio
