/*
 * Checks text overlays against the subtitle cues and two frame sizes with fixed thresholds and
 * returns a JSON report. validate takes the overlays one by one, reads their values with defaults
 * for what is missing, measures width, contrast and time overlap with the functions above it, and
 * collects the findings in an IssueList. Errors decide between passed and failed, while errors and
 * warnings both lower the score. Nothing but the arguments enters the result, so the same input
 * gives the same report.
 */
#include "features/video/overlay_safety_validator.h"

#include "features/video/overlay_text.h"
#include "features/video/video_json.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace VideoStudio::OverlaySafety {

namespace {

struct Frame
{
    const char *name;
    int width;
    int height;
};

constexpr Frame kFrames[] = {{"vertical_9_16", 1080, 1920}, {"wide_16_9", 1920, 1080}};

// "Rounded": halves away from zero.
qint64 rounded(double value)
{
    return qint64(std::round(value));
}

// Used for reported numbers only; the comparison takes the exact value. A ratio of 4.496 therefore
// fails the limit of 4.5 and is still reported as 4.5.
double roundedToHundredths(double value)
{
    return std::round(value * 100) / 100;
}

qint64 wholeOr(const Json &json, std::string_view key, qint64 fallback)
{
    return VideoJson::wholeNumber(VideoJson::find(json, key)).value_or(fallback);
}

qint64 startOf(const Json &range)
{
    return wholeOr(range, "startMs", 0);
}

// A range without an end ends where it starts, which gives it a duration of 0.
qint64 endOf(const Json &range)
{
    return wholeOr(range, "endMs", startOf(range));
}

// With optional set, a missing or null colour gives nullopt, but an unreadable one such as "red"
// gives black. Without it, whatever does not match gives white, so the result always holds a
// value.
std::optional<QString> upperHex(const Json &style, std::string_view key, bool optional)
{
    static const QRegularExpression kHex(u"^#[0-9A-F]{6}$"_s);
    const Json *value = VideoJson::find(style, key);
    if (optional && (value == nullptr || value->is_null()))
        return std::nullopt;
    const QString candidate = VideoJson::textForm(value).trimmed().toUpper();
    if (kHex.match(candidate).hasMatch())
        return candidate;
    return optional ? u"#000000"_s : u"#FFFFFF"_s;
}

// The characters JavaScript's \s matches. QChar::isSpace differs: it accepts U+0085 and rejects
// U+FEFF.
bool isJsWhiteSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Turns an sRGB channel from 0 to 255 into linear light, as the WCAG contrast formula needs it. 10
// gives 0.0392 and takes the linear branch; 11 gives 0.0431 and takes the power curve.
double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Collects the findings and counts them by severity. firstError keeps the message of the earliest
// error, which becomes the report's summary, so the order of the checks in validate decides what
// the summary says.
struct IssueList
{
    Json issues = Json::array();
    int errors = 0;
    int warnings = 0;
    std::optional<QString> firstError;

    void add(const char *code,
             bool error,
             const QString &message,
             qsizetype overlayIndex,
             std::optional<Json> actual,
             std::optional<Json> expected,
             std::optional<qsizetype> subtitleIndex = std::nullopt)
    {
        Json issue{{"code", code},
                   {"severity", error ? "error" : "warning"},
                   {"message", message},
                   {"overlayIndex", overlayIndex}};
        // Absent values leave their key out of the issue instead of writing null.
        if (actual)
            issue["actual"] = *actual;
        if (expected)
            issue["expected"] = *expected;
        if (subtitleIndex)
            issue["subtitleIndex"] = *subtitleIndex;
        issues.push_back(std::move(issue));
        if (error) {
            ++errors;
            if (!firstError)
                firstError = message;
        } else {
            ++warnings;
        }
    }
};

QString rangeText(qint64 start, qint64 end)
{
    return QString::number(start) + u'-' + QString::number(end);
}

QString startAtOrAfter(qint64 ms)
{
    return u"start at or after %1ms"_s.arg(ms);
}

} // namespace

// Estimates the width without a font, as a share of the font size for each character. "BUY 2" at
// size 52 gives 4 × 0.66 + 0.34 = 2.98 shares, about 155 pixels. toUcs4 makes a surrogate pair
// count as one character.
double estimatedTextWidth(const QString &line, double fontSize)
{
    double width = 0;
    for (const char32_t c : line.toUcs4()) {
        if ((c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF))
            width += fontSize;
        else if (isJsWhiteSpace(c))
            width += fontSize * 0.34;
        else if ((c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'))
            width += fontSize * 0.66;
        else
            width += fontSize * 0.58;
    }
    return width;
}

// Expects "#RRGGBB" and gives 0 for black up to 1 for white. Any other form counts as black.
double relativeLuminance(const QString &color)
{
    const QString hex = color.mid(1);
    bool ok = false;
    const uint rgb = hex.toUInt(&ok, 16);
    if (!ok || hex.size() != 6)
        return 0;
    return 0.2126 * channel(int((rgb >> 16) & 0xFF)) + 0.7152 * channel(int((rgb >> 8) & 0xFF)) +
           0.0722 * channel(int(rgb & 0xFF));
}

// The order of the colours does not matter. The result runs from 1 for equal colours to 1.05 /
// 0.05 = 21 for black and white; the added 0.05 also keeps the divisor above zero.
double contrastRatio(const QString &first, const QString &second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Ranges that only touch do not overlap: 0-1000 and 1000-2000 give false, because the second
// comparison is 1000 < 1000.
bool timeRangesOverlap(const Json &first, const Json &second)
{
    return startOf(first) < endOf(second) && startOf(second) < endOf(first);
}

Json validate(const QList<Json> &overlays, const QList<Json> &cues, qint64 totalDurationMs)
{
    // The end-card window is the last 2200 ms, and centred overlays may start from 68 percent of
    // the video. For 10000 ms these are 7800 and 6800. A video shorter than 2200 ms is all window.
    const qint64 windowStart = std::max<qint64>(totalDurationMs - 2200, 0);
    const qint64 centreStart = std::max<qint64>(rounded(double(totalDurationMs) * 0.68), 0);
    IssueList found;
    for (qsizetype index = 0; index < overlays.size(); ++index) {
        const Json &overlay = overlays.at(index);
        const Json style = VideoJson::mapValue(VideoJson::find(overlay, "style"));
        const Json *textValue = VideoJson::find(overlay, "text");
        // Without text there are no lines, so the line count and size checks find nothing, while
        // the timing and contrast checks still run.
        const QString text = textValue == nullptr || textValue->is_null()
                                 ? QString()
                                 : OverlayText::normalize(VideoJson::textForm(textValue));
        const QStringList lines = text.isEmpty() ? QStringList() : text.split(u'\n');
        const qint64 start = startOf(overlay);
        const qint64 end = endOf(overlay);
        const Json *positionValue = VideoJson::find(style, "position");
        const QString position = positionValue == nullptr || positionValue->is_null()
                                     ? u"bottom"_s
                                     : VideoJson::textForm(positionValue);
        const Json *alignValue = VideoJson::find(style, "align");
        const QString align = alignValue == nullptr || alignValue->is_null()
                                  ? u"center"_s
                                  : VideoJson::textForm(alignValue);
        const qint64 fontSize = wholeOr(style, "fontSize", 52);
        const QString color = *upperHex(style, "color", false);
        const std::optional<QString> background = upperHex(style, "backgroundColor", true);
        const std::optional<QString> outline = upperHex(style, "outlineColor", true);

        // An end before the start counts as 0 and so as too short. One overlay gets at most one of
        // the two duration findings: 250 ms is an error, 500 ms a warning, 700 ms neither.
        const qint64 duration = std::max<qint64>(end - start, 0);
        if (duration < 300)
            found.add("overlay_duration_too_short",
                      true,
                      u"CTA overlay duration is too short to read safely."_s,
                      index,
                      Json(duration),
                      Json("at least 300ms"));
        else if (duration < 700)
            found.add("overlay_duration_risky",
                      false,
                      u"CTA overlay duration is short and may be hard to read."_s,
                      index,
                      Json(duration),
                      Json("at least 700ms"));

        // The style's own value: a style without position is not a bottom one here.
        if (positionValue != nullptr && positionValue->is_string() &&
            positionValue->get_ref<const std::string &>() == "bottom") {
            // Every overlapping cue adds an error of its own, so three cues under one overlay cost
            // 75 points.
            for (qsizetype cue = 0; cue < cues.size(); ++cue) {
                if (timeRangesOverlap(overlay, cues.at(cue)))
                    found.add("overlay_subtitle_safe_zone_conflict",
                              true,
                              u"Bottom CTA overlay overlaps subtitle timing and can cover the "
                              "caption safe zone."_s,
                              index,
                              Json(rangeText(start, end)),
                              Json("move the CTA to top or shorten its timing"),
                              cue);
            }
        }
        // Applies at any position and names only the first overlapping cue. A bottom overlay that
        // starts early can get this warning on top of the errors above.
        if (!cues.isEmpty() && start < windowStart) {
            const auto overlapping = std::ranges::find_if(
                cues, [&overlay](const Json &cue) { return timeRangesOverlap(overlay, cue); });
            if (overlapping != cues.cend())
                found.add(
                    "overlay_subtitle_layering_conflict",
                    false,
                    u"Visual CTA overlaps subtitle timing before the final end-card window."_s,
                    index,
                    Json(rangeText(start, end)),
                    Json(startAtOrAfter(windowStart)),
                    overlapping - cues.cbegin());
        }
        if (position == u"top" && start < windowStart && lines.size() >= 2)
            found.add("overlay_top_copy_too_early",
                      false,
                      u"Top visual CTA appears before the final end-card window and may compete "
                      "with the product story."_s,
                      index,
                      Json(start),
                      Json(startAtOrAfter(windowStart)));
        if (position == u"center" && start < centreStart)
            found.add("overlay_center_occlusion_risk",
                      true,
                      u"Center CTA overlay appears before the end-card window and can block the "
                      "product."_s,
                      index,
                      Json(start),
                      Json(startAtOrAfter(centreStart)));
        if (lines.size() > 3)
            found.add("overlay_line_count_excessive",
                      true,
                      u"CTA overlay has too many lines for short-form ad safe zones."_s,
                      index,
                      Json(lines.size()),
                      Json("3 lines or fewer"));
        else if (lines.size() > 2)
            found.add("overlay_line_count_risky",
                      false,
                      u"CTA overlay has more than two lines and may crowd the safe zone."_s,
                      index,
                      Json(lines.size()),
                      Json("2 lines or fewer"));
        if (!lines.isEmpty()) {
            double textWidth = 0;
            for (const QString &line : lines)
                textWidth = std::max(textWidth, estimatedTextWidth(line, double(fontSize)));
            // Each line takes 1.18 font sizes, plus 0.72 for the whole block with a background or
            // 0.32 without. Three lines at size 52 with a background need 184.08 + 37.44 = 221.52
            // pixels, which is over the 216 allowed in the wide frame but fits the 384 of the
            // vertical one.
            const double textHeight = double(fontSize) * double(lines.size()) * 1.18 +
                                      double(fontSize) * (background ? 0.72 : 0.32);
            // The text has to fit both frames, so one overlay can get the same code twice, told
            // apart by the frame name in the message.
            for (const Frame &frame : kFrames) {
                // Centred text may use 82 percent of the width, any other alignment 48. In the
                // vertical frame that is 885.6 or 518.4 pixels.
                const double allowedWidth = frame.width * (align == u"center" ? 0.82 : 0.48);
                const double allowedHeight = frame.height * (position == u"center" ? 0.28 : 0.20);
                const QString name = QString::fromLatin1(frame.name);
                if (textWidth > allowedWidth)
                    found.add("overlay_text_too_wide",
                              true,
                              u"CTA overlay text is too wide for the "_s + name + u" safe zone."_s,
                              index,
                              Json(rounded(textWidth)),
                              Json(rounded(allowedWidth)));
                if (textHeight > allowedHeight)
                    found.add("overlay_text_too_tall",
                              true,
                              u"CTA overlay text is too tall for the "_s + name + u" safe zone."_s,
                              index,
                              Json(rounded(textHeight)),
                              Json(rounded(allowedHeight)));
            }
        }
        // A background decides alone: the outline is looked at only when there is none. Low
        // contrast with a background is an error, while a weak or missing outline is only a
        // warning.
        if (background) {
            const double ratio = contrastRatio(color, *background);
            if (ratio < 4.5)
                found.add("overlay_text_background_contrast_low",
                          true,
                          u"CTA overlay text and background colors do not meet readable "
                          "contrast."_s,
                          index,
                          Json(roundedToHundredths(ratio)),
                          Json(4.5));
        } else if (!outline) {
            found.add("overlay_no_contrast_backing",
                      false,
                      u"CTA overlay has no background or outline color, so readability depends "
                      "on the video frame."_s,
                      index,
                      std::nullopt,
                      std::nullopt);
        } else if (const double ratio = contrastRatio(color, *outline); ratio < 3) {
            found.add("overlay_text_outline_contrast_low",
                      false,
                      u"CTA overlay text and outline colors are close; readability may depend on "
                      "the video frame."_s,
                      index,
                      Json(roundedToHundredths(ratio)),
                      Json(3));
        }
    }
    // Warnings alone never fail the report, however low they push the score.
    const bool passed = found.errors == 0;
    Json frames = Json::array();
    for (const Frame &frame : kFrames)
        frames.push_back(
            Json{{"name", frame.name}, {"width", frame.width}, {"height", frame.height}});
    // One error and two warnings give 100 - 25 - 12 = 63. Four errors already reach 0, and the
    // clamp keeps further findings from going below it. Without overlays the report passes with
    // 100.
    return Json{
        {"schemaVersion", 1},
        {"status", passed ? "passed" : "failed"},
        {"score", std::clamp(100 - 25 * found.errors - 6 * found.warnings, 0, 100)},
        {"summary",
         passed ? u"Subtitle and CTA overlays passed deterministic safety checks."_s
                : found.firstError.value_or(u"Subtitle and CTA overlays failed safety checks."_s)},
        {"issues", found.issues},
        {"checks",
         Json{{"subtitleCueCount", cues.size()},
              {"textOverlayCount", overlays.size()},
              {"platformFrames", frames}}},
    };
}

} // namespace VideoStudio::OverlaySafety
