#pragma once

#include "web_authentication_session.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class AppStrings;
class BrowserWaitDialog;
class CallbackHandOver;
class QProcess;

// The web sign-in on Linux: the system browser. The program registers itself as the
// handler of the callback scheme unless it already is, checks that it is the default
// handler, listens for the hand-over of the second copy the browser starts, opens the
// browser and shows a small waiting notice whose Cancel ends the session without a callback.
class BrowserAuthenticationSession : public WebAuthenticationSession
{
    Q_OBJECT

public:
    struct Options
    {
        // The program the desktop entry starts with the callback.
        QString programPath;
        QString urlText;
        QString scheme;
        // The notice is shown over it; none shows nothing.
        QPointer<QWidget> window;
        const AppStrings *strings = nullptr;
    };

    explicit BrowserAuthenticationSession(Options options, QObject *parent = nullptr);
    ~BrowserAuthenticationSession() override;

    void start() override;

    // The texts of the language chosen in the preferences file at path.
    static const AppStrings &stringsFromPreferences(const QString &path);

private:
    using ToolDone = std::function<void(bool succeeded, const QByteArray &output)>;

    void runTool(const QString &program, const QStringList &arguments, ToolDone done);
    // Whether this program's entry is the scheme's default handler now.
    void queryDefaultHandler(std::function<void(bool ours)> done);
    void registerDefaultHandler();
    void openBrowser();
    void end(Outcome outcome, const QString &callbackUrl = {});

    Options m_options;
    CallbackHandOver *m_handOver = nullptr;
    QPointer<BrowserWaitDialog> m_dialog;
    bool m_ended = false;
};
