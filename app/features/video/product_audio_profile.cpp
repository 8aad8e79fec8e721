/*
 * Keeps one table of narration voices and picks from it, by id or by the words of a product's
 * text. A lookup by id that finds nothing turns to word matching, which tests three expressions in
 * a set order and then takes a default. Word matching names its choice by id and looks it up in
 * the same table, so the ids it uses must stay equal to the table's. The table and the expressions
 * are built on first use and kept.
 */
#include "features/video/product_audio_profile.h"

#include "features/video/video_texts.h"

#include "core/js_reg_exp.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace VideoStudio {

namespace {

// Returns a reference into the static table, so it stays valid after the call. An id the table
// lacks gives the first entry, fresh_female.
const ProductAudioProfile &profile(const QString &id)
{
    const QList<ProductAudioProfile> &profiles = ProductAudioProfile::all();
    const auto found = std::ranges::find_if(
        profiles, [&id](const ProductAudioProfile &candidate) { return candidate.id == id; });
    return found == profiles.cend() ? profiles.first() : *found;
}

} // namespace

QString ProductAudioProfile::voiceId(const QString &languageCode) const
{
    // An empty code or one such as "en-GB" gets the English voice.
    return languageCode.startsWith(u"zh", Qt::CaseInsensitive) ? voiceZh : voiceEn;
}

const QList<ProductAudioProfile> &ProductAudioProfile::all()
{
    static const QList<ProductAudioProfile> profiles = [] {
        // Takes the label as a member pointer, so that one argument reads the label from both the
        // Chinese and the English texts.
        const auto make = [](const QString &id,
                             QString (VideoTexts::*label)() const,
                             const QString &voiceZh,
                             const QString &voiceEn,
                             double volume) {
            return ProductAudioProfile{.id = id,
                                       .labelZh = (VideoTexts::chinese().*label)(),
                                       .labelEn = (VideoTexts::english().*label)(),
                                       .voiceZh = voiceZh,
                                       .voiceEn = voiceEn,
                                       .volume = volume};
        };
        return QList<ProductAudioProfile>{
            make(u"fresh_female"_s,
                 &VideoTexts::freshFemaleVoiceLabel,
                 u"zh-CN-XiaoxiaoNeural"_s,
                 u"en-US-AvaMultilingualNeural"_s,
                 1.0),
            make(u"warm_female"_s,
                 &VideoTexts::warmFemaleVoiceLabel,
                 u"zh-CN-XiaoyiNeural"_s,
                 u"en-US-AvaMultilingualNeural"_s,
                 1.0),
            make(u"confident_male"_s,
                 &VideoTexts::confidentMaleVoiceLabel,
                 u"zh-CN-YunxiNeural"_s,
                 u"en-US-BrianMultilingualNeural"_s,
                 1.0),
            make(u"premium_male"_s,
                 &VideoTexts::premiumMaleVoiceLabel,
                 u"zh-CN-YunjianNeural"_s,
                 u"en-US-BrianMultilingualNeural"_s,
                 0.96),
        };
    }();
    return profiles;
}

ProductAudioProfile ProductAudioProfile::byId(const QString &id, const QString &context)
{
    // A known id returns from this block without context being read; "auto" skips the search.
    if (id != u"auto") {
        const QList<ProductAudioProfile> &profiles = all();
        const auto found = std::ranges::find_if(
            profiles, [&id](const ProductAudioProfile &candidate) { return candidate.id == id; });
        if (found != profiles.cend())
            return *found;
    }
    return recommend(context);
}

ProductAudioProfile ProductAudioProfile::recommend(const QString &context)
{
    static const JsRegExp premium(VideoTexts::bothLanguages(&VideoTexts::premiumVoiceWords));
    static const JsRegExp tech(VideoTexts::bothLanguages(&VideoTexts::techVoiceWords));
    static const JsRegExp beauty(VideoTexts::bothLanguages(&VideoTexts::beautyVoiceWords));
    const QString lowered = context.toLower();
    // The order decides between overlapping matches: a context with both premium and beauty words
    // gets premium_male, not warm_female.
    if (premium.test(lowered))
        return profile(u"premium_male"_s);
    if (tech.test(lowered))
        return profile(u"confident_male"_s);
    if (beauty.test(lowered))
        return profile(u"warm_female"_s);
    return profile(u"fresh_female"_s);
}

} // namespace VideoStudio
