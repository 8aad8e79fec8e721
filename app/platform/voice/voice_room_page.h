#pragma once

#include <QUrl>
#include <QWebEnginePage>

// The hidden page of one call. It stays on its own document, and the only capture it may
// make is the microphone's, while the call allows it; every other request is refused.
class VoiceRoomPage : public QWebEnginePage
{
    Q_OBJECT

public:
    static const QUrl &address();

    VoiceRoomPage(QWebEngineProfile *profile, QObject *parent);

    void setCaptureAllowed(bool allowed) { m_captureAllowed = allowed; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                  const QString &message,
                                  int lineNumber,
                                  const QString &sourceId) override;

private:
    void decidePermission(const QUrl &origin, Feature feature);

    bool m_captureAllowed = false;
};
