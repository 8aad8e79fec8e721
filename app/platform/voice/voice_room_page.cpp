/*
 * Keeps the page of a call to one fixed document, without popups or local storage, and decides
 * permission requests as they come. Its console errors go to the debug output with access tokens
 * masked.
 */
#include "platform/voice/voice_room_page.h"

#include "core/debug_printer.h"

#include <QRegularExpression>
#include <QWebEngineSettings>

using namespace Qt::StringLiterals;

const QUrl &VoiceRoomPage::address()
{
    static const QUrl url(u"qrc:///voice/voice_room_page.html"_s);
    return url;
}

VoiceRoomPage::VoiceRoomPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    // The agent's voice plays without a click: the page is never shown.
    settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    connect(
        this, &QWebEnginePage::featurePermissionRequested, this, &VoiceRoomPage::decidePermission);
}

void VoiceRoomPage::decidePermission(const QUrl &origin, Feature feature)
{
    // Only the scheme is compared: address() is a qrc: URL, so an https: origin is refused.
    const bool ours = origin.scheme() == address().scheme();
    const bool allowed = m_captureAllowed && ours && feature == MediaAudioCapture;
    // The flag is read when a request arrives, so clearing it refuses later requests but does not
    // itself withdraw an earlier grant.
    setFeaturePermission(
        origin, feature, allowed ? PermissionGrantedByUser : PermissionDeniedByUser);
}

bool VoiceRoomPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    // The whole URL must match, so the same address with a query or fragment added is refused too.
    return isMainFrame && url == address();
}

void VoiceRoomPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                             const QString &message,
                                             int lineNumber,
                                             const QString &sourceId)
{
    if (level != ErrorMessageLevel)
        return;
    // The client may print the address it joins, and that carries the participant's token.
    static const QRegularExpression token(u"access_token=[^&\\s\"']*"_s);
    QString line = message;
    // The match stops at "&", white space or a quote, so "access_token=abc&x=1" is printed as
    // "access_token=…&x=1".
    line.replace(token, u"access_token=…"_s);
    debugPrint(u"[voice] page: %1 (%2:%3)"_s.arg(line, sourceId, QString::number(lineNumber)));
}
