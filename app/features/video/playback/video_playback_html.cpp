/*
 * Builds the small HTML page that plays one video, with the address escaped before it is placed in
 * the markup.
 */
#include "features/video/playback/video_playback_html.h"

using namespace Qt::StringLiterals;

namespace VideoStudio {

QString escapeVideoAttribute(const QString &text)
{
    // Qt's escape is exactly the page's: "&", "<", ">" and the double quote, nothing else.
    return text.toHtmlEscaped();
}

QString videoPlaybackHtml(const QString &url)
{
    // The src value must stay in double quotes, because the escaping leaves apostrophes as they
    // are. An escaped ampersand is turned back by the HTML parser, so the query of the address
    // survives.
    return u"<!doctype html>\n"_s
           u"<html><head><meta name=\"viewport\" "
           u"content=\"width=device-width,initial-scale=1,viewport-fit=cover\">\n"_s
           u"<style>html,body{margin:0;width:100%;height:100%;background:#000}"
           u"body{display:flex;align-items:center;justify-content:center}"
           u"video{width:100%;height:100%;object-fit:contain}</style></head>\n"_s
           u"<body><video src=\""_s +
           escapeVideoAttribute(url) +
           u"\" controls autoplay playsinline></video></body></html>\n"_s;
}

} // namespace VideoStudio
