/*
 * Turns a quota member into the finished texts, fractions and colour roles of its card. build()
 * fills the header, tags and button labels and calls usage() twice, for the LLM and the compute
 * row, which differ in their labels, their figures and the rule for a zero amount. Percentages
 * come from the member and are not worked out from the amounts.
 */
#include "features/account/member_quota_card_content.h"

#include "core/credit_units.h"
#include "core/strings/app_strings.h"
#include "features/account/account_texts.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

MemberQuotaCardContent::Usage usage(const AppStrings &strings,
                                    const QString &usedLabel,
                                    const QString &limitLabel,
                                    double used,
                                    std::optional<double> limit,
                                    std::optional<double> pct,
                                    double threshold,
                                    bool dashRule)
{
    MemberQuotaCardContent::Usage row;
    row.title = usedLabel + u" / "_s + limitLabel;
    // With dashRule, which the compute row uses, an amount of zero or less reads as a dash; the
    // LLM row prints it as credits.
    const QString usedText =
        dashRule && used <= 0 ? u"—"_s : formatCredits(used, strings.creditsUnit());
    const QString limitText =
        limit ? formatCredits(*limit, strings.creditsUnit()) : strings.noCapLabel();
    row.amounts = usedText + u" / "_s + limitText;
    if (pct) {
        // The bar stops at full while the text does not: 130 gives the fraction 1.0, the text
        // "130%" and the error tone.
        row.fraction = std::clamp(*pct / 100.0, 0.0, 1.0);
        row.percentText = MemberQuotaCardContent::percentText(*pct);
        row.tone = MemberQuotaCardContent::toneFor(*pct, threshold);
    } else {
        row.percentText = u"—"_s;
    }
    return row;
}

} // namespace

MemberQuotaCardContent::Tone MemberQuotaCardContent::toneFor(double pct, double alertThresholdPct)
{
    // Tested before the threshold, so 110 is an error even with a threshold of 120. With a
    // threshold of 80, a value of 99.6 stays tertiary although its text is "100%".
    if (pct >= 100)
        return Tone::error;
    if (pct >= alertThresholdPct)
        return Tone::tertiary;
    return Tone::primary;
}

QString MemberQuotaCardContent::percentText(double pct)
{
    // Converted to an integer first, since a large double such as 1234567 would print in exponent
    // form.
    return QString::number(static_cast<qint64>(std::round(pct))) + u"%"_s;
}

MemberQuotaCardContent MemberQuotaCardContent::build(const AppStrings &strings,
                                                     const MemberQuotaMember &member,
                                                     bool personal)
{
    const AccountTexts texts(strings);
    MemberQuotaCardContent content;
    content.title = member.label();
    content.role = member.role.value_or(QString());
    content.frozen = member.isFrozen();
    content.statusText = content.frozen ? texts.frozenLabel() : strings.activeStatusLabel();
    const double threshold = member.alertThresholdPct();
    const std::optional<MemberQuotaConfig> &config = member.config;
    content.llm = usage(strings,
                        texts.llmUsedLabel(),
                        texts.llmQuotaLabel(),
                        member.usedUsd,
                        config ? config->quotaUsd : std::nullopt,
                        member.pct,
                        threshold,
                        false);
    content.compute = usage(strings,
                            texts.computeUsedLabel(),
                            texts.computeQuotaLabel(),
                            member.computeUsd,
                            config ? config->computeQuotaUsd : std::nullopt,
                            member.computePct,
                            threshold,
                            true);
    // Set for compute alone, which is why the delegate draws one information mark per card.
    content.compute.explanation = texts.computeExplanation();
    if (!personal && config)
        content.tags = config->tags;
    content.activityLabel = texts.activityLabel();
    content.editLabel = texts.editLabel();
    return content;
}
