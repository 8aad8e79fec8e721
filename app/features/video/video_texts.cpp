#include "features/video/video_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(VideoTexts, name, english, chinese)
#include "features/video/video_texts.inc"
#undef KESTRIN_AREA_TEXT
// clang-format on

const VideoTexts &VideoTexts::english()
{
    static const VideoTexts texts(AppStrings::english());
    return texts;
}

const VideoTexts &VideoTexts::chinese()
{
    static const VideoTexts texts(AppStrings::chinese());
    return texts;
}

const VideoTexts &VideoTexts::forLanguageCode(const QString &languageCode)
{
    return languageCode.startsWith(u"zh", Qt::CaseInsensitive) ? chinese() : english();
}

QString VideoTexts::bothLanguages(QString (VideoTexts::*text)() const)
{
    return (english().*text)() + u'|' + (chinese().*text)();
}
