#include "platform/external_link.h"

#include <QCoroProcess>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Long enough for an opener to find no handler; a browser it waits for takes longer.
constexpr std::chrono::milliseconds kOpenerVerdict{3000};

std::function<bool(const QUrl &)> &testOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

} // namespace

bool isOpenableExternalLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

bool openExternalLink(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!isOpenableExternalLink(parsed))
        return false;
    if (testOpener())
        return testOpener()(parsed);
    return QDesktopServices::openUrl(parsed);
}

QCoro::Task<bool> openExternalLinkChecked(QString url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!isOpenableExternalLink(parsed))
        co_return false;
    if (testOpener())
        co_return testOpener()(parsed);
    // Qt starts the opener detached and reports only that it started, so a desktop without a
    // browser would look like success: the opener runs here and its exit is awaited.
    const QString opener = QStandardPaths::findExecutable(u"xdg-open"_s);
    if (opener.isEmpty())
        co_return QDesktopServices::openUrl(parsed);
    auto *process = new QProcess;
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The checked http(s) address as one argument, never through a shell.
    const QStringList arguments{parsed.toString(QUrl::FullyEncoded)};
    const bool started = co_await qCoro(process).start(opener, arguments, QIODevice::ReadOnly);
    if (started && !co_await qCoro(process).waitForFinished(kOpenerVerdict)) {
        // Owned by nobody: the opener may wait for the browser it started.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        if (process->state() == QProcess::NotRunning)
            process->deleteLater();
        co_return true;
    }
    const bool opened =
        started && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    process->deleteLater();
    co_return opened;
}

void setExternalLinkOpenerForTesting(std::function<bool(const QUrl &)> opener)
{
    testOpener() = std::move(opener);
}
