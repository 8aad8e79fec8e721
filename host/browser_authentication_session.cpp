/*
 * Runs a web sign-in through the system browser as a chain of asynchronous steps, each started by
 * the callback of the one before. start() writes the desktop entry, makes sure through xdg-mime
 * that it is the scheme's default handler, then openBrowser() listens and launches xdg-open. Every
 * way out, whether failure, cancel or callback, goes through end(), which lets only the first
 * outcome count and reports it from the event loop.
 */
#include "browser_authentication_session.h"

#include "browser_wait_dialog.h"
#include "callback_hand_over.h"
#include "scheme_handler_entry.h"

#include "core/preferences.h"
#include "core/strings/app_strings.h"
#include "platform/appearance/app_locale_preference.h"

#include <QFileInfo>

#include <QProcess>
#include <QTimer>

BrowserAuthenticationSession::BrowserAuthenticationSession(Options options, QObject *parent)
    : WebAuthenticationSession(parent), m_options(std::move(options))
{}

BrowserAuthenticationSession::~BrowserAuthenticationSession()
{
    // The notice is a child of the window, not of the session, so it has to be deleted here. If
    // the window has already destroyed it, the QPointer is null and the delete does nothing.
    delete m_dialog;
}

// The entry is written before xdg-mime is asked, since the query and the registration both refer
// to its file name.
void BrowserAuthenticationSession::start()
{
    const QString &scheme = m_options.scheme;
    if (!SchemeHandlerEntry::isValidScheme(scheme) ||
        !SchemeHandlerEntry::write(m_options.programPath, scheme)) {
        end(Outcome::startFailed);
        return;
    }
    // Registering rewrites the user's list of default applications: only when another
    // program, or none, handles the scheme now.
    queryDefaultHandler([this](bool ours) {
        if (ours) {
            openBrowser();
            return;
        }
        registerDefaultHandler();
    });
}

// Runs a program without blocking and calls done once. QProcess doesn't emit finished when the
// program can't be started, so that case is reported from errorOccurred; a crash emits both
// signals and is left to finished, where it counts as not succeeded. The process is a child of the
// session, so done can't be called after the session is gone.
void BrowserAuthenticationSession::runTool(const QString &program,
                                           const QStringList &arguments,
                                           ToolDone done)
{
    auto *process = new QProcess(this);
    process->setProgram(program);
    process->setArguments(arguments);
    // Keeps warnings on standard error out of the output, which queryDefaultHandler compares as a
    // whole.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    connect(process,
            &QProcess::finished,
            this,
            [process, done](int exitCode, QProcess::ExitStatus status) {
                // The process is still used after done returns, so done must not delete the
                // session that owns it. This is one reason why end() only posts its signal.
                done(status == QProcess::NormalExit && exitCode == 0,
                     process->readAllStandardOutput());
                process->deleteLater();
            });
    connect(process, &QProcess::errorOccurred, this, [process, done](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        done(false, {});
        process->deleteLater();
    });
    process->start();
}

// The scheme is lowercased for the MIME type: MyApp is looked up as x-scheme-handler/myapp. A
// failed query counts as not ours, which leads to a registration the first time and to startFailed
// when it happens after one.
void BrowserAuthenticationSession::queryDefaultHandler(std::function<void(bool ours)> done)
{
    runTool(QStringLiteral("xdg-mime"),
            {QStringLiteral("query"),
             QStringLiteral("default"),
             QStringLiteral("x-scheme-handler/") + m_options.scheme.toLower()},
            [this, done](bool succeeded, const QByteArray &output) {
                done(succeeded &&
                     output.trimmed() == SchemeHandlerEntry::fileName(m_options.scheme).toUtf8());
            });
}

void BrowserAuthenticationSession::registerDefaultHandler()
{
    runTool(QStringLiteral("xdg-mime"),
            {QStringLiteral("default"),
             SchemeHandlerEntry::fileName(m_options.scheme),
             QStringLiteral("x-scheme-handler/") + m_options.scheme.toLower()},
            [this](bool succeeded, const QByteArray &) {
                if (!succeeded) {
                    end(Outcome::startFailed);
                    return;
                }
                // A desktop that ignores ours, or a handler the user chose there, would take
                // the callback away: better not to start at all.
                queryDefaultHandler([this](bool ours) {
                    if (ours)
                        openBrowser();
                    else
                        end(Outcome::startFailed);
                });
            });
}

void BrowserAuthenticationSession::openBrowser()
{
    m_handOver = new CallbackHandOver(m_options.scheme, this);
    // Listening starts before the browser is launched, so that even an immediate callback finds
    // somebody to take it.
    if (!m_handOver->listen()) {
        end(Outcome::startFailed);
        return;
    }
    connect(m_handOver, &CallbackHandOver::received, this, [this](const QString &callback) {
        end(Outcome::callback, callback);
    });

    // Not a child: xdg-open may wait for a browser it started, which must outlive us.
    auto *opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({m_options.urlText});
    // The opener is its own context here, so it is cleaned up even when the session is already
    // gone. The connections below use the session as context and end with it.
    connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    connect(opener, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        // An exit code of 0 doesn't end the session; it goes on waiting for the callback or for
        // Cancel.
        if (status != QProcess::NormalExit || exitCode != 0)
            end(Outcome::startFailed);
    });
    connect(opener, &QProcess::errorOccurred, this, [this, opener](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        opener->deleteLater();
        end(Outcome::startFailed);
    });
    opener->start();

    // Both are optional, and the window pointer is also null if the window was destroyed while the
    // tools were running.
    if (m_options.window && m_options.strings) {
        m_dialog = new BrowserWaitDialog(*m_options.strings, m_options.window);
        connect(m_dialog, &BrowserWaitDialog::cancelled, this, [this] { end(Outcome::cancelled); });
        m_dialog->show();
        m_dialog->raise();
    }
}

// The first call decides: if the user cancels and xdg-open then exits with 1, the outcome stays
// cancelled. The values are copied into the timer's function because the caller's string may be
// gone by then, and the session as context means that nothing is emitted once it is deleted.
void BrowserAuthenticationSession::end(Outcome outcome, const QString &callbackUrl)
{
    if (m_ended)
        return;
    m_ended = true;
    // It may be the one reporting the callback.
    if (m_handOver)
        m_handOver->deleteLater();
    m_handOver = nullptr;
    if (m_dialog)
        m_dialog->deleteLater();
    // Never from inside start(): the channel learns the outcome after its call returned.
    QTimer::singleShot(
        0, this, [this, outcome, callbackUrl] { Q_EMIT finished(outcome, callbackUrl); });
}

const AppStrings &BrowserAuthenticationSession::stringsFromPreferences(const QString &path)
{
    // Only read: the library owns the file.
    std::optional<QString> stored;
    // Without the file, stored stays empty and takes the same path through fromStorage and resolve
    // as any other stored value.
    if (QFileInfo::exists(path))
        stored = Preferences::open(path)->string(QStringLiteral("appearance.locale"));
    return AppStrings::forLocale(
        AppLocalePreferences::resolve(AppLocalePreferences::fromStorage(stored)));
}
