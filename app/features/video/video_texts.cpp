/*
 * Generates the text members from the rows of video_texts.inc and chooses between one shared
 * English and one shared Chinese instance, each built on first use.
 */
#include "features/video/video_texts.h"

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(VideoTexts, name, english, chinese)
// Rows with values get their members by hand below, since those take a number.
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "features/video/video_texts.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
// clang-format on

QString VideoTexts::effectLinesHint(qint64 lines) const
{
    return fill(AreaTextRow::effectLinesHint, lines);
}

QString VideoTexts::effectLineLabel(qint64 line) const
{
    return fill(AreaTextRow::effectLineLabel, line);
}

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
    // "zh", "ZH" and "zh-CN" give Chinese; any other code, even an empty one, gives English.
    return languageCode.startsWith(u"zh", Qt::CaseInsensitive) ? chinese() : english();
}

QString VideoTexts::bothLanguages(QString (VideoTexts::*text)() const)
{
    return (english().*text)() + u'|' + (chinese().*text)();
}
