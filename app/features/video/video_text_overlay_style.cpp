/*
 * Reads, writes and varies overlay styles. fromJson is the place where values are checked, each
 * falling back on its own, so one bad key does not cost the others. copyWith and fixedStyle take
 * values as given, so their callers must keep to the choices listed with the fields.
 */
#include "features/video/video_text_overlay_style.h"

#include "features/video/video_json.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace VideoStudio {

namespace {

// The value's text form when it is one of the choices, else fallback.
QString
choice(const Json &json, std::string_view key, const QStringList &choices, const QString &fallback)
{
    const Json *value = VideoJson::find(json, key);
    if (value == nullptr)
        return fallback;
    const QString form = VideoJson::textForm(value);
    // The comparison is exact, so "Banner" does not match "banner" and gives the fallback.
    return choices.contains(form) ? form : fallback;
}

// Sets six fields; font family, text colour, bold and position keep their member defaults: sans,
// white, true and top.
VideoTextOverlayStyle fixedStyle(const QString &preset,
                                 int fontSize,
                                 std::optional<QString> background,
                                 const QString &outline,
                                 const QString &align,
                                 const QString &animation)
{
    VideoTextOverlayStyle style;
    style.preset = preset;
    style.fontSize = fontSize;
    style.backgroundColor = std::move(background);
    style.outlineColor = outline;
    style.align = align;
    style.animation = animation;
    return style;
}

} // namespace

VideoTextOverlayStyle VideoTextOverlayStyle::fromJson(const Json &json)
{
    VideoTextOverlayStyle style;
    style.preset =
        choice(json, "preset", {u"clean"_s, u"banner"_s, u"badge"_s, u"endcard"_s}, u"endcard"_s);
    style.fontFamily = choice(json, "fontFamily", {u"sans"_s, u"serif"_s, u"mono"_s}, u"sans"_s);
    // A missing or unusable number becomes 0, which is no allowed size and so ends as 60. Sizes
    // are not rounded to a neighbour: 50 gives 60, not 48.
    const qint64 whole = VideoJson::wholeNumber(VideoJson::find(json, "fontSize")).value_or(0);
    style.fontSize =
        whole == 36 || whole == 48 || whole == 60 || whole == 72 || whole == 84 ? int(whole) : 60;
    style.color = VideoJson::hexColor(VideoJson::find(json, "color"), u"#FFFFFF"_s);
    // Absent or null means no background, whereas a value that is present but no valid colour gets
    // the dark fallback.
    const Json *background = VideoJson::find(json, "backgroundColor");
    if (background != nullptr && !background->is_null())
        style.backgroundColor = VideoJson::hexColor(background, u"#111827"_s);
    style.outlineColor = VideoJson::hexColor(VideoJson::find(json, "outlineColor"), u"#000000"_s);
    const Json *bold = VideoJson::find(json, "bold");
    // Only a real JSON false turns bold off; a missing key, 0 or the text "false" leaves it on.
    style.bold = !(bold != nullptr && bold->is_boolean() && !bold->get<bool>());
    style.position = choice(json, "position", {u"top"_s, u"center"_s, u"bottom"_s}, u"top"_s);
    style.align = choice(json, "align", {u"left"_s, u"center"_s, u"right"_s}, u"center"_s);
    style.animation = choice(json, "animation", {u"none"_s, u"fade"_s, u"pop"_s}, u"fade"_s);
    return style;
}

Json VideoTextOverlayStyle::toJson() const
{
    return Json{{"preset", preset},
                {"fontFamily", fontFamily},
                {"fontSize", fontSize},
                {"color", color},
                {"backgroundColor", backgroundColor ? Json(*backgroundColor) : Json()},
                {"outlineColor", outlineColor},
                {"bold", bold},
                {"position", position},
                {"align", align},
                {"animation", animation}};
}

VideoTextOverlayStyle VideoTextOverlayStyle::copyWith(const Changes &changes) const
{
    VideoTextOverlayStyle style = *this;
    style.align = changes.align.value_or(align);
    style.animation = changes.animation.value_or(animation);
    if (changes.backgroundColor)
        style.backgroundColor = changes.backgroundColor;
    // An unset backgroundColor already means "keep", so removal needs a flag of its own. It is
    // applied last to win over a new colour.
    if (changes.clearBackgroundColor)
        style.backgroundColor.reset();
    style.bold = changes.bold.value_or(bold);
    style.color = changes.color.value_or(color);
    style.fontFamily = changes.fontFamily.value_or(fontFamily);
    style.fontSize = changes.fontSize.value_or(fontSize);
    style.outlineColor = changes.outlineColor.value_or(outlineColor);
    style.position = changes.position.value_or(position);
    return style;
}

// Differs from a default-constructed style only in having a background.
VideoTextOverlayStyle VideoTextOverlayStyle::defaultDraft()
{
    return fixedStyle(u"endcard"_s, 60, u"#111827"_s, u"#000000"_s, u"center"_s, u"fade"_s);
}

// Shares its preset with defaultDraft and differs in outline and animation, so the preset alone
// does not tell the two apart.
VideoTextOverlayStyle VideoTextOverlayStyle::endCard()
{
    return fixedStyle(u"endcard"_s, 60, u"#111827"_s, u"#111827"_s, u"center"_s, u"pop"_s);
}

VideoTextOverlayStyle VideoTextOverlayStyle::banner()
{
    return fixedStyle(u"banner"_s, 60, u"#111827"_s, u"#111827"_s, u"center"_s, u"fade"_s);
}

VideoTextOverlayStyle VideoTextOverlayStyle::clean()
{
    return fixedStyle(u"clean"_s, 60, std::nullopt, u"#000000"_s, u"center"_s, u"fade"_s);
}

// The only fixed style with size 48 and left alignment.
VideoTextOverlayStyle VideoTextOverlayStyle::badge()
{
    return fixedStyle(u"badge"_s, 48, u"#0F766E"_s, u"#0F766E"_s, u"left"_s, u"pop"_s);
}

} // namespace VideoStudio
