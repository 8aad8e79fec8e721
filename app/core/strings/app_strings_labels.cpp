/*
 * Turns codes and option keys into labels by looking them up in constant tables, then picking the
 * English or Chinese side of the row found. The tables come from app_strings_labels.inc, which is
 * included after the row types it builds on. What differs between the methods is the fallback for
 * an unknown code: the code itself, an empty text, the last row of the table, or a general label.
 */
#include "core/strings/app_strings.h"
#include "core/strings/code_label.h"

namespace {

using Label = CodeLabel;

// The four texts of an image scenario.
struct ImageScenario
{
    QStringView code;
    Label title;
    Label description;
    Label promptHint;
};

// A table of one language only; the other language shows the code itself.
struct SingleLabel
{
    QStringView code;
    QStringView text;
};

#include "core/strings/app_strings_labels.inc"

// Matches the whole code, case included; nullptr tells the caller to use its own fallback.
const ImageScenario *findScenario(QStringView code)
{
    for (const ImageScenario &scenario : kImageScenarios) {
        if (scenario.code == code)
            return &scenario;
    }
    return nullptr;
}

// The label of code, or code itself.
QString singleLabel(std::span<const SingleLabel> table, const QString &code)
{
    for (const SingleLabel &row : table) {
        if (row.code == code)
            return staticText(row.text);
    }
    return code;
}

// The label of key among all rows but the last, else the last row.
const Label &overlayLabel(std::span<const Label> table, QStringView key)
{
    // The table needs at least one row: size() - 1 would wrap around on an empty one, and back()
    // would have nothing to return.
    const Label *row = findCodeLabel(table.first(table.size() - 1), key);
    return row ? *row : table.back();
}

// The text under key when it is a string; absent, null or another type gives none.
std::optional<QString> stringAt(const Json &map, std::string_view key)
{
    const Json *value = JsonRead::find(map, key);
    // The type is tested before get_ref, which may only be asked for a string when the value holds
    // one.
    if (!value || !value->is_string())
        return std::nullopt;
    return utf8Text(value->get_ref<const std::string &>());
}

} // namespace

// The sources are tried from most to least specific, and the first match wins: early activities,
// the operation of a started phase, late activities, the run status, then the thinking label.
// Moving a step changes which label shows when several apply.
QString AppStrings::chatRunStatus(const QString &activity,
                                  const Json &progress,
                                  const QString &status) const
{
    const auto label = [this](const Label &row) {
        return staticText(pick(row.english, row.chinese));
    };

    if (const Label *row = findCodeLabel(kEarlyRunActivities, activity))
        return label(*row);
    // A missing phase compares unequal to "started". A streaming run skips this block even in that
    // phase, so that the later tables can name it.
    if (stringAt(progress, "phase") == u"started" && activity != u"streaming") {
        // "operation" wins over "kind" only when it is there at all.
        const Json *operation = JsonRead::find(progress, "operation");
        // An operation that is present but not a string still shuts out "kind": code stays empty
        // and the thinking label is shown.
        const bool hasOperation = operation && !operation->is_null();
        const std::optional<QString> code = stringAt(progress, hasOperation ? "operation" : "kind");
        const Label *row = code ? findCodeLabel(kRunOperations, *code) : nullptr;
        return label(row ? *row : kRunThinking);
    }
    if (const Label *row = findCodeLabel(kLateRunActivities, activity))
        return label(*row);
    if (const Label *row = findCodeLabel(kRunStatuses, status))
        return label(*row);
    return label(kRunThinking);
}

QString AppStrings::imageScenarioTitle(const QString &scenario) const
{
    const ImageScenario *row = findScenario(scenario);
    // Falls back to the code, so a title is shown even for a scenario the table does not know.
    return row ? staticText(pick(row->title.english, row->title.chinese)) : scenario;
}

QString AppStrings::imageScenarioDescription(const QString &scenario) const
{
    const ImageScenario *row = findScenario(scenario);
    // Here an unknown scenario gives an empty text, as a bare code would not serve as a
    // description.
    return row ? staticText(pick(row->description.english, row->description.chinese)) : QString();
}

QString AppStrings::imagePromptHint(const QString &scenario) const
{
    const ImageScenario *row = findScenario(scenario);
    return row ? staticText(pick(row->promptHint.english, row->promptHint.chinese)) : QString();
}

QString AppStrings::stylingAssessment(const QString &state) const
{
    const Label *row = findCodeLabel(kStylingAssessments, state);
    return row ? staticText(pick(row->english, row->chinese)) : QString();
}

QString AppStrings::overlayAnimationName(const QString &key) const
{
    // An unknown key takes the last row, so row is a valid reference for any key; the other
    // overlay names work alike.
    const Label &row = overlayLabel(kOverlayAnimations, key);
    return staticText(pick(row.english, row.chinese));
}

QString AppStrings::overlayAlignName(const QString &key) const
{
    const Label &row = overlayLabel(kOverlayAligns, key);
    return staticText(pick(row.english, row.chinese));
}

QString AppStrings::overlayPositionName(const QString &key) const
{
    const Label &row = overlayLabel(kOverlayPositions, key);
    return staticText(pick(row.english, row.chinese));
}

QString AppStrings::overlayFontName(const QString &key) const
{
    const Label &row = overlayLabel(kOverlayFonts, key);
    return staticText(pick(row.english, row.chinese));
}

QString AppStrings::overlayPresetName(const QString &key) const
{
    const Label &row = overlayLabel(kOverlayPresets, key);
    return staticText(pick(row.english, row.chinese));
}

QString AppStrings::billingCouponStatus(const QString &status) const
{
    // Only Chinese has a table here; in English the status is returned unchanged.
    return isChinese() ? singleLabel(kChineseCouponStatuses, status) : status;
}

QString AppStrings::billingCouponPaymentKind(const QString &kind) const
{
    const Label *row = findCodeLabel(kCouponPaymentKinds, kind);
    return row ? staticText(pick(row->english, row->chinese)) : kind;
}

QString AppStrings::usageCategory(const QString &category) const
{
    // Both arms are made spans because arrays of different lengths have no common type for the
    // conditional.
    return singleLabel(isChinese() ? std::span<const SingleLabel>(kChineseUsageCategories)
                                   : std::span<const SingleLabel>(kEnglishUsageCategories),
                       category);
}

QString AppStrings::planModelTypeLabel(const QString &type) const
{
    // Lower case serves the lookup alone. The fallback below works on the original spelling, so an
    // unknown "abC" becomes "AbC", not "Abc".
    if (const Label *row = findCodeLabel(kPlanModelTypes, type.toLower()))
        return staticText(pick(row->english, row->chinese));
    // front() below needs at least one character.
    if (type.isEmpty())
        return type;
    // The first character may be a surrogate pair.
    const qsizetype first = type.front().isHighSurrogate() && type.size() > 1 ? 2 : 1;
    return type.first(first).toUpper() + type.sliced(first);
}
