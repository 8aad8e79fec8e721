#pragma once

#include "core/strings/area_texts.h"

// The texts of the live voice conversation (voice_texts.inc), in the language of the nearest
// AppStringsScope: VoiceTexts::of(widget).title().
class VoiceTexts : public AreaTexts<VoiceTexts>
{
public:
    using AreaTexts::AreaTexts;

    // The table of a locale tag: Chinese for "zh" and "zh-...".
    static VoiceTexts forLocaleTag(const QString &locale);

    // Page
    QString title() const;
    QString endConversation() const;
    QString statusConnecting() const;
    QString statusListening() const;
    QString statusThinking() const;
    QString statusSpeaking() const;
    QString statusEnded() const;
    QString statusError() const;
    QString emptyHint() const;
    QString muteMicrophone() const;
    QString unmuteMicrophone() const;
    QString keyboard() const;
    QString listenOnly() const;
    // Opening
    QString autoFreeUnavailable() const;
};
