// Times the material import's sections map and request record for scripts of 100,000 and
// 1,000,000 characters (cost per character and the ratio between the sizes), and 100 progress
// polls of an unchanged job with a 1.2 MB record of another project in the same preferences
// file, counting the file's writes.

#include "bench_per_entry.h"

#include "core/api/fake_api_session.h"

#include "features/studio/shared/tavvi/tavvi_authoring_service.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_import_page_state.h"

#include "core/api/api_client.h"
#include "core/media/media_file_cache.h"
#include "core/preferences.h"
#include "core/strings/app_strings.h"

#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/manual_clock.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>

#include <sys/stat.h>

#include <memory>

using BenchPerEntry::nanosecondsPerRun;
using BenchPerEntry::report;
using namespace Qt::StringLiterals;

namespace {

// The stored record of a confirmed background request. Its project, version, model and request id
// agree with the inputs in make() and with the reply routed in the constructor, so change them
// together.
const char kConfirmed[] = R"({"projectId":"p1","version":7,"model":"dev-chat","requestId":"r1",)"
                          R"("background":true,"confirmed":true})";

struct Bench
{
    Bench()
        : preferences(Preferences::open(folder.filePath(u"preferences.json"_s)))
        , cache(folder.filePath(u"media"_s))
    {
        AppConfig config = envDevConfig();
        // The address is known only once the fake service exists, so the client is built here in
        // the body, after the config has been pointed at it.
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport, &cache);
        authoring = std::make_unique<TavviAuthoringService>(*client);
        // A running job with no batches. The reply is fixed, so one poll brings nothing that the
        // poll before it did not.
        Json running = {{"job", {{"status", "running"}, {"batches", Json::array()}}},
                        {"requestId", "r1"},
                        {"projectVersion", 7},
                        {"model", "dev-chat"}};
        service.route(
            "POST", "/api/studio/tavvi-web/import-parse/jobs", FakeResponse::json(running));
    }

    // Each call gives a new state over the same preferences, clock and service, which is how main
    // starts again from a stored record. The state borrows these from the Bench and must go before
    // it does.
    std::unique_ptr<TavviImportPageState> make()
    {
        TavviImportPageState::Inputs inputs;
        inputs.authoring = authoring.get();
        inputs.project.id = u"p1"_s;
        inputs.project.version = 7;
        inputs.session.orgId = u"org-1"_s;
        inputs.userId = u"u1"_s;
        inputs.canAuthor = [] {
            return true;
        };
        inputs.onApply = [](Json) -> QCoro::Task<> {
            co_return;
        };
        return std::make_unique<TavviImportPageState>(
            std::move(inputs),
            *preferences,
            clock,
            TavviStrings(AppStrings::english()),
            [](TavviImportPageState::Confirmation) -> QCoro::Task<bool> { co_return false; });
    }

    // The order matters: members are built from top to bottom and destroyed in reverse. The folder
    // comes before the preferences and the cache, whose paths lie in it, and the session,
    // transport and cache come before the client that is built on them.
    QTemporaryDir folder;
    std::unique_ptr<Preferences> preferences;
    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    MediaFileCache cache;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<TavviAuthoringService> authoring;
    ManualClock clock;
};

// The file's identity: an atomic write replaces the file, so each write gives a new one.
QByteArray fileIdentity(const QString &path)
{
    // The struct keyword is needed because stat is also the name of the function called below.
    struct stat info
    {};
    // A file that cannot be read gives an empty identity, so two failures in a row compare as
    // equal and count as no write.
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // A file system may hand a freed inode number to the next file, so the time of change is added
    // to tell the two apart.
    return QByteArray::number(qulonglong(info.st_ino)) + ':' +
           QByteArray::number(qlonglong(info.st_mtim.tv_nsec));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Bench bench;
    std::unique_ptr<TavviImportPageState> state = bench.make();

    report("sections and request record", 100'000, 1'000'000, [&state](int size) {
        // The two line breaks are part of the size: 99,998 letters and 2 breaks make 100,000
        // characters.
        state->text(u"script"_s)->setPlainText(QString(size - 2, u'a') + u"\n\n"_s);
        state->text(u"role"_s)->setPlainText(u"  Mei, Captain Luo  "_s);
        return nanosecondsPerRun([&state] { return toJsonBytes(state->requestRecord()).size(); });
    });

    // Both records share one file, so a write for p1 has to carry these 1.2 million characters
    // too.
    bench.preferences->setString(u"tavvi-import:u1:org-1:other"_s, QString(1'200'000, u'x'));
    // The key is made of the user, organisation and project ids that make() sets, and the record
    // has to be in place before the new state starts.
    bench.preferences->setString(u"tavvi-import:u1:org-1:p1"_s, QString::fromUtf8(kConfirmed));
    state = bench.make();
    state->start();
    bench.clock.advance(std::chrono::milliseconds(0));
    const QString path = bench.preferences->filePath();
    int writes = 0;
    const auto start = BenchPerEntry::Clock::now();
    for (int poll = 0; poll < 100; ++poll) {
        // Lets work already under way finish before the identity is taken, so that its writes are
        // not counted for this poll. The wait is still part of the time measured.
        while (state->isBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        const QByteArray before = fileIdentity(path);
        awaitTask(state->checkProgress());
        // Adds at most 1 per poll, however often the file was replaced during it.
        writes += fileIdentity(path) != before ? 1 : 0;
    }
    const double each =
        std::chrono::duration<double, std::milli>(BenchPerEntry::Clock::now() - start).count() /
        100;
    std::printf("%-34s 100 polls: %.2f ms/poll, %d writes of the preferences file\n",
                "unchanged job polls",
                each,
                writes);
    return 0;
}
