// The local development service: the fake service with the fixture routes, on a fixed
// loopback port, until SIGINT or SIGTERM.

#include "dev_service/account.h"
#include "dev_service/auth.h"
#include "dev_service_fixtures.h"
#include "fake_auth_service.h"
#include "fake_service.h"
#include "test_paths.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

void printLine(std::FILE *stream, const QString &line)
{
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::fputs(line.toLocal8Bit().append('\n').constData(), stream);
    std::fflush(stream);
}

// Header values are never printed: they carry bearer tokens.
void printRequest(const RecordedRequest &request, const FakeResponse &response)
{
    const QString outcome = response.failure == FakeResponse::Failure::Dropped
                                ? u"dropped"_s
                                : QString::number(response.status);
    printLine(stdout, u"%1 %2 -> %3"_s.arg(request.method, request.path, outcome));
}

} // namespace

int main(int argc, char *argv[])
{
    // Blocked before any thread starts so that every thread inherits the mask and the
    // signals wait for sigwait() below instead of ending the process mid-answer.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Fixture images and their text are drawn with QPainter, which needs a GUI application;
    // the service never shows a window, so it runs on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(u"kestrin-dev-service"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Serves canned fixture routes on 127.0.0.1."_s);
    parser.addHelpOption();
    const QCommandLineOption portOption(u"port"_s,
                                        u"Loopback port to listen on (0 picks a free one)."_s,
                                        u"N"_s,
                                        QString::number(KESTRIN_DEV_SERVICE_DEFAULT_PORT));
    const QCommandLineOption fixturesOption(u"fixtures"_s,
                                            u"Folder of route fixtures, one subfolder per area."_s,
                                            u"DIR"_s,
                                            TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES));
    parser.addOption(portOption);
    parser.addOption(fixturesOption);
    parser.process(application);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        printLine(stderr,
                  u"kestrin-dev-service: invalid --port \"%1\""_s.arg(parser.value(portOption)));
        return 2;
    }

    DevServiceFixtures fixtures;
    if (!fixtures.load(parser.value(fixturesOption))) {
        printLine(stderr, u"kestrin-dev-service: bad fixture: %1"_s.arg(fixtures.error()));
        return 1;
    }

    try {
        FakeService service{quint16(port)};
        service.setRecording(false);
        service.setObserver(printRequest);
        fixtures.applyTo(service);
        // Any public key is accepted: the dev build's key is a build setting this program
        // does not see.
        FakeAuthService auth(service, QString());
        auth.addAccount(DevServiceDemo::kEmail,
                        DevServiceDemo::kPassword,
                        DevServiceDemo::kUserId,
                        {{"full_name", "Kestrin Demo"}});
        auth.addAccount(DevServiceSsoDemo::kEmail,
                        DevServiceSsoDemo::kPassword,
                        DevServiceSsoDemo::kUserId,
                        {{"full_name", "Kestrin SSO Demo"}});
        printLine(stdout,
                  u"kestrin-dev-service: %1 routes from %2 files in %3"_s.arg(
                      QString::number(fixtures.routes().size()),
                      QString::number(fixtures.files().size()),
                      parser.value(fixturesOption)));
        printLine(stdout, u"kestrin-dev-service: demo account %1"_s.arg(DevServiceDemo::kEmail));
        printLine(stdout,
                  u"kestrin-dev-service listening on %1"_s.arg(service.baseUrl().toString()));

        int received = 0;
        while (sigwait(&stopSignals, &received) != 0) {
        }
        printLine(stdout, u"kestrin-dev-service: stopping"_s);
    } catch (const std::exception &error) {
        printLine(stderr, u"kestrin-dev-service: %1"_s.arg(QString::fromLocal8Bit(error.what())));
        return 1;
    }
    return 0;
}
