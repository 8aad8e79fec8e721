#pragma once

#include "features/account/member_quota_records.h"

#include <QString>
#include <QStringList>

#include <optional>

class AppStrings;

// What a member's card shows, worked out once from the member in the language in force; the
// delegate only paints it.
struct MemberQuotaCardContent
{
    // The colour role of a usage bar.
    enum class Tone { primary, tertiary, error };

    struct Usage
    {
        // "LLM used / LLM quota"
        QString title;
        // "1,250 credits / No cap"
        QString amounts;
        // None: the bar reads "—" alone.
        std::optional<double> fraction;
        QString percentText;
        Tone tone = Tone::primary;
        // Shown behind an information mark.
        QString explanation;
    };

    QString title;
    QString role;
    bool frozen = false;
    QString statusText;
    Usage llm;
    Usage compute;
    // Empty in a personal workspace.
    QStringList tags;
    QString activityLabel;
    QString editLabel;

    static MemberQuotaCardContent
    build(const AppStrings &strings, const MemberQuotaMember &member, bool personal);
    // The bar's role, compared on the unrounded percentage.
    static Tone toneFor(double pct, double alertThresholdPct);
    // Rounded half away from zero, then "%".
    static QString percentText(double pct);
};
