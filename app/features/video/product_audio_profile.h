#pragma once

#include <QList>
#include <QString>

namespace VideoStudio {

// A narration voice of the merge's speech service.
struct ProductAudioProfile
{
    QString id;
    QString labelZh;
    QString labelEn;
    QString voiceZh;
    QString voiceEn;
    // The dialogue volume.
    double volume = 1.0;

    // voiceZh for a language code beginning with "zh" (any letter case), else voiceEn.
    QString voiceId(const QString &languageCode) const;

    // The four profiles, in their fixed order.
    static const QList<ProductAudioProfile> &all();
    // The profile of that id; for "auto" or an unknown id the recommendation for context.
    static ProductAudioProfile byId(const QString &id, const QString &context);
    // The voice that fits the words of context (a product name and its lines).
    static ProductAudioProfile recommend(const QString &context);

    bool operator==(const ProductAudioProfile &) const = default;
};

} // namespace VideoStudio
