#include "features/video/video_advertising_layer.h"

#include "features/video/overlay_safety_validator.h"
#include "features/video/overlay_text.h"
#include "features/video/product_audio_profile.h"
#include "features/video/video_json.h"
#include "features/video/video_texts.h"

#include "core/js_reg_exp.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace VideoStudio {

namespace {

constexpr qint64 kCueGapMs = 180;

VideoTextOverlaySuggestion suggestion(QString (VideoTexts::*label)() const,
                                      const QString &text,
                                      const VideoTextOverlayStyle &style)
{
    return VideoTextOverlaySuggestion{.labelZh = (VideoTexts::chinese().*label)(),
                                      .labelEn = (VideoTexts::english().*label)(),
                                      .text = text,
                                      .style = style};
}

QString comparable(const QString &text)
{
    return OverlayText::normalize(text).toLower();
}

// In order: not empty, not the line itself, not offered before; at most two.
QList<VideoTextOverlaySuggestion>
uniqueOverlaySuggestions(const QList<VideoTextOverlaySuggestion> &candidates, const QString &line)
{
    const QString own = comparable(line);
    QList<VideoTextOverlaySuggestion> kept;
    QStringList seen;
    for (const VideoTextOverlaySuggestion &candidate : candidates) {
        const QString key = comparable(candidate.text);
        if (key.isEmpty() || key == own || seen.contains(key))
            continue;
        seen.append(key);
        kept.append(candidate);
        if (kept.size() == 2)
            break;
    }
    return kept;
}

Json withoutNulls(const Json &map)
{
    return VideoJson::objectMap(&map);
}

} // namespace

QList<Json> buildSubtitleCues(int durationSeconds, const QString &script)
{
    const QStringList lines = OverlayText::scriptLines(script);
    QList<Json> cues;
    if (lines.isEmpty())
        return cues;
    const qint64 total = qint64(durationSeconds) * 1000;
    const qint64 gap = lines.size() >= 2 ? kCueGapMs : 0;
    const qint64 count = lines.size();
    const qint64 share = (total - (count - 1) * gap) / count;
    qint64 start = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            start += gap;
        const qint64 end = i == lines.size() - 1 ? total : start + share;
        cues.append(Json{{"startMs", start}, {"endMs", end}, {"text", lines.at(i)}});
        start = end;
    }
    return cues;
}

QString overlayContactText(const QString &languageCode)
{
    return VideoTexts::forLanguageCode(languageCode).overlayContactText();
}

QList<QList<VideoTextOverlaySuggestion>>
recommendedVideoTextOverlaySuggestions(const QString &languageCode,
                                       const QString &productName,
                                       const QString &sellingPoints,
                                       const QStringList &subtitleLines)
{
    const QString product =
        OverlayText::shorten(OverlayText::normalize(productName), 30, languageCode, 14);
    const QString benefit =
        OverlayText::shorten(OverlayText::normalize(sellingPoints), 24, languageCode, 10);
    const QString contact = overlayContactText(languageCode);
    const QStringList lines = OverlayText::subtitleLines(subtitleLines);
    QList<QList<VideoTextOverlaySuggestion>> result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QList<VideoTextOverlaySuggestion> candidates;
        if (i == lines.size() - 1) {
            if (!product.isEmpty())
                candidates.append(suggestion(&VideoTexts::endCardSuggestionLabel,
                                             product + u'\n' + contact,
                                             VideoTextOverlayStyle::endCard()));
            candidates.append(suggestion(
                &VideoTexts::contactSuggestionLabel, contact, VideoTextOverlayStyle::banner()));
            if (!product.isEmpty())
                candidates.append(suggestion(&VideoTexts::productNameSuggestionLabel,
                                             product,
                                             VideoTextOverlayStyle::clean()));
        } else {
            if (!benefit.isEmpty())
                candidates.append(suggestion(
                    &VideoTexts::benefitSuggestionLabel, benefit, VideoTextOverlayStyle::badge()));
            if (!product.isEmpty())
                candidates.append(suggestion(&VideoTexts::productExposureSuggestionLabel,
                                             product,
                                             VideoTextOverlayStyle::banner()));
        }
        result.append(uniqueOverlaySuggestions(candidates, lines.at(i)));
    }
    return result;
}

QList<VideoTextOverlayDraft> recommendedVideoTextOverlayDrafts(const QString &languageCode,
                                                               const QString &productName,
                                                               const QString &sellingPoints,
                                                               const QStringList &subtitleLines)
{
    const QList<QList<VideoTextOverlaySuggestion>> suggestions =
        recommendedVideoTextOverlaySuggestions(
            languageCode, productName, sellingPoints, subtitleLines);
    QList<VideoTextOverlayDraft> drafts;
    for (qsizetype i = 0; i < suggestions.size(); ++i) {
        const QList<VideoTextOverlaySuggestion> &offered = suggestions.at(i);
        drafts.append(
            VideoTextOverlayDraft{.enabled = i == suggestions.size() - 1,
                                  .text = offered.isEmpty() ? QString() : offered.first().text,
                                  .style = offered.isEmpty() ? VideoTextOverlayStyle::defaultDraft()
                                                             : offered.first().style});
    }
    return drafts;
}

qint64 estimateNarrationDurationMs(const QString &line, const QString &languageCode)
{
    static const JsRegExp kWord(u"[A-Za-z0-9]+(?:['\u2019-][A-Za-z0-9]+)?");
    static const QString kPunctuation =
        VideoTexts::english().narrationPunctuation() + VideoTexts::chinese().narrationPunctuation();
    const QString collapsed = OverlayText::collapse(line);
    if (collapsed.isEmpty())
        return 0;
    qint64 punctuation = 0;
    qint64 cjk = 0;
    for (const QChar c : collapsed) {
        if (kPunctuation.contains(c))
            ++punctuation;
        if (c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF)
            ++cjk;
    }
    qint64 words = 0;
    for (qsizetype from = 0;;) {
        const QRegularExpressionMatch match = kWord.match(collapsed, from);
        if (!match.hasMatch())
            break;
        ++words;
        from = match.capturedEnd();
    }
    if (!OverlayText::isChinese(languageCode) && words * 2 >= cjk) {
        // Collapsed, so blanks separate the tokens.
        const qint64 tokens = collapsed.split(u' ', Qt::SkipEmptyParts).size();
        return tokens * 340 + punctuation * 120 + 520;
    }
    return cjk * 230 + words * 280 + punctuation * 90 + 480;
}

std::optional<int> suggestedNarrationDurationSeconds(const QString &script,
                                                     const QString &languageCode)
{
    const QStringList lines = OverlayText::scriptLines(script);
    if (lines.isEmpty())
        return 5;
    qint64 needed = kCueGapMs * (lines.size() - 1) + 500;
    for (const QString &line : lines)
        needed += estimateNarrationDurationMs(line, languageCode);
    for (const int seconds : {5, 10, 15}) {
        if (qint64(seconds) * 1000 >= needed)
            return seconds;
    }
    return std::nullopt;
}

Json overlayForCue(const Json &cue, const VideoTextOverlayDraft &draft, bool isLastCue)
{
    const qint64 start = VideoJson::wholeNumber(VideoJson::find(cue, "startMs")).value_or(0);
    const qint64 end = VideoJson::wholeNumber(VideoJson::find(cue, "endMs")).value_or(start);
    qint64 overlayStart = start;
    const qint64 duration = std::max<qint64>(end - start, 0);
    if (isLastCue && draft.style.preset == u"endcard" && duration >= 1800) {
        const qint64 hold = std::clamp<qint64>(duration * 42 / 100, 1500, 2000);
        overlayStart = start + std::max<qint64>(duration - hold, 0);
    }
    return Json{{"startMs", overlayStart},
                {"endMs", end},
                {"text", OverlayText::normalize(draft.text)},
                {"style", withoutNulls(draft.style.toJson())}};
}

VideoAdvertisingPlan buildVideoAdvertisingPlan(const QString &voiceProfileId,
                                               int durationSeconds,
                                               const QString &languageCode,
                                               const QList<VideoTextOverlayDraft> &drafts,
                                               const QString &productName,
                                               const QStringList &subtitleLines)
{
    const QStringList lines = OverlayText::subtitleLines(subtitleLines);
    VideoAdvertisingPlan plan;
    plan.subtitles = buildSubtitleCues(durationSeconds, lines.join(u'\n'));
    const ProductAudioProfile profile =
        ProductAudioProfile::byId(voiceProfileId, productName + u' ' + lines.join(u' '));
    const QString voice = profile.voiceId(languageCode);
    for (const Json &cue : std::as_const(plan.subtitles)) {
        Json dubbed = cue;
        dubbed["speakerSubjectId"] = "product-narrator";
        dubbed["voice"] = Json{{"provider", "edge"}, {"model", "edge-tts"}, {"voiceId", voice}};
        plan.dubbingCues.append(std::move(dubbed));
    }
    // Fallback drafts never hold a benefit: the selling point is left empty for them.
    const QList<VideoTextOverlayDraft> recommended =
        recommendedVideoTextOverlayDrafts(languageCode, productName, QString(), lines);
    for (qsizetype i = 0; i < plan.subtitles.size(); ++i) {
        const VideoTextOverlayDraft draft =
            i < drafts.size()
                ? drafts.at(i)
                : (i < recommended.size() ? recommended.at(i) : VideoTextOverlayDraft());
        if (!draft.enabled || OverlayText::normalize(draft.text).isEmpty())
            continue;
        plan.textOverlays.append(
            overlayForCue(plan.subtitles.at(i), draft, i == plan.subtitles.size() - 1));
    }
    const qint64 total = qint64(durationSeconds) * 1000;
    plan.overlaySafetyReport = OverlaySafety::validate(plan.textOverlays, plan.subtitles, total);
    plan.dubbingSettings = Json{{"enabled", !plan.dubbingCues.isEmpty()},
                                {"provider", "edge"},
                                {"model", "edge-tts"},
                                {"defaultVoiceId", voice},
                                {"environmentVolume", 0},
                                {"dialogueVolume", profile.volume}};
    plan.targetDurationMs = total;
    return plan;
}

} // namespace VideoStudio
