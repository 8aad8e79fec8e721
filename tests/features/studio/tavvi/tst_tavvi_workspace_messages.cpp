/*
 * Tests the workspace banner that shows production progress, the workflow buttons, recovery, the
 * read-only note and errors. show() starts the state and nests theme scope, strings scope and
 * banner, so jobs and read-only mode must be set on the fixture beforehand. The tests then look up
 * widgets by object name under the theme scope, compare text and visibility, press the control,
 * and read the recorded request bodies back from the fake service. The table-driven test also
 * saves a screenshot of each row.
 */
#include "tavvi_workspace_fixture.h"

#include "features/studio/tavvi/tavvi_workspace_messages.h"

#include "core/format_exception.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/accessible_update.h"

#include "support/button_drive.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// Lets Qt Test carry Json as a data column; addColumn<Json> and QFETCH need the type registered,
// and the macro belongs outside any namespace.
Q_DECLARE_METATYPE(Json)

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

const QString kShots = u"/tmp/shots/tavvi"_s;

// What assistive technology is told while a recorder lives: the object and the event type.
struct AccessibleEventRecorder
{
    // The observer captures this, so a recorder must stay where it was created and must not be
    // copied or moved.
    AccessibleEventRecorder()
    {
        AccessibleUpdate::setObserver([this](QObject *object, QAccessible::Event type) {
            events.append({object, type});
        });
    }
    // Without this reset, the next accessibility update would append to a list that no longer
    // exists.
    ~AccessibleEventRecorder() { AccessibleUpdate::setObserver({}); }

    qsizetype count(QObject *object, QAccessible::Event type) const
    {
        return std::count(events.cbegin(), events.cend(), std::pair{object, type});
    }

    // The object pointers are only compared, not dereferenced, so an entry may outlast its widget.
    QList<std::pair<QObject *, QAccessible::Event>> events;
};

} // namespace

class TestTavviWorkspaceMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void states_data();
    void states();
    void progressChangeIsAnnouncedOnce();
    void controlIsReachedEveryWay_data();
    void controlIsReachedEveryWay();
    void screenReaderPausesAndContinues();

private:
    // The banner over a started state, in a theme and a language.
    void show(bool dark, bool chinese);
    // Searches below the theme scope, so it works only after show(), and it returns null when no
    // such widget exists.
    template <typename T> T *find(const QString &name) const
    {
        return m_theme->findChild<T *>(name);
    }
    // Gives an empty string while fewer than index + 1 requests have arrived, which lets
    // QTRY_COMPARE poll it.
    QString sentAction(qsizetype index) const;

    std::unique_ptr<TavviWorkspaceFixture> m_f;
    std::unique_ptr<ThemeScope> m_theme;
    // Belongs to the widget tree under m_theme, so it is valid only from show() until cleanup().
    TavviWorkspaceMessages *m_banner = nullptr;
};

void TestTavviWorkspaceMessages::init()
{
    m_f = std::make_unique<TavviWorkspaceFixture>();
}

void TestTavviWorkspaceMessages::cleanup()
{
    // The banner holds a reference to the fixture's state, so the widgets must go before the
    // fixture does.
    m_theme.reset();
    m_f.reset();
}

void TestTavviWorkspaceMessages::show(bool dark, bool chinese)
{
    // Set before started(), and the same flag picks the strings below, so state and widgets speak
    // one language.
    m_f->chinese = chinese;
    m_f->started();
    m_theme = std::make_unique<ThemeScope>(
        VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light));
    auto *strings = new AppStringsScope(chinese ? AppStrings::chinese() : AppStrings::english());
    m_theme->setChild(strings);
    m_banner = new TavviWorkspaceMessages(*m_f->state);
    strings->setChild(m_banner);
    // Fixes the width at 560 first; the height is taken from the size hint once the widgets are
    // shown.
    m_theme->resize(560, 10);
    m_theme->show();
    m_theme->resize(560, m_theme->sizeHint().height());
}

QString TestTavviWorkspaceMessages::sentAction(qsizetype index) const
{
    // Only posts to the workflow path of job "i" count, so tests that use this must give their job
    // that id.
    const QList<RecordedRequest> requests =
        m_f->tavvi.service.requests("POST", TavviWorkspaceFixture::jobPath(u"i"_s, u"workflow"_s));
    return index < requests.size() ? QString::fromUtf8(requests.at(index).body) : QString();
}

void TestTavviWorkspaceMessages::states_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Json>("jobs");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("failure");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("reject");
    QTest::addColumn<bool>("recover");

    const char running[] = R"([{"id":"i","kind":"image","status":"running","workflowId":"wf"},
                               {"id":"v","kind":"video","status":"queued","workflowId":"wf"}])";
    // One call adds four rows, light and dark times English and Chinese, named for example
    // "paused-dark-zh". The seven calls below make 28 rows, and states() reads theme and language
    // back from the name's suffix.
    const auto rows = [](const char *name,
                         const char *jobs,
                         bool readOnly,
                         bool failure,
                         const QString &english,
                         const QString &chinese,
                         bool reject,
                         bool recover) {
        for (const bool dark : {false, true}) {
            for (const bool zh : {false, true}) {
                const QString row = QString::fromLatin1(name) + (dark ? u"-dark"_s : u"-light"_s) +
                                    (zh ? u"-zh"_s : u"-en"_s);
                QTest::newRow(qPrintable(row)) << row << j(jobs) << readOnly << failure
                                               << (zh ? chinese : english) << reject << recover;
            }
        }
    };
    rows("running", running, false, false, u"Pause production"_s, u"暂停制作"_s, false, false);
    rows("paused",
         R"([{"id":"i","kind":"image","status":"queued","workflowId":"wf","workflowPaused":true}])",
         false,
         false,
         u"Continue production"_s,
         u"继续制作"_s,
         false,
         false);
    // A job paused at a review stage turns the main control into an approval and brings up the
    // reject button beside it. An ordinary pause, as in the row above, shows no reject button.
    rows(
        "images",
        R"([{"id":"i","kind":"image","status":"paused","workflowId":"wf","reviewStage":"images"}])",
        false,
        false,
        u"Approve images and generate videos"_s,
        u"确认人物与风格，生成视频"_s,
        true,
        false);
    rows(
        "videos",
        R"([{"id":"i","kind":"video","status":"paused","workflowId":"wf","reviewStage":"videos"}])",
        false,
        false,
        u"Approve videos and combine"_s,
        u"确认视频一致性并合成"_s,
        true,
        false);
    // An empty control text means that the control must be hidden. A recovery button named after
    // job "s" is expected instead.
    rows("recovery",
         R"([{"id":"s","kind":"story","status":"needs_reconciliation","workflowId":"wf"}])",
         false,
         false,
         QString(),
         QString(),
         false,
         true);
    // In read-only mode the control stays visible with its usual text but is disabled.
    rows("read-only", running, true, false, u"Pause production"_s, u"暂停制作"_s, false, false);
    rows("failure", running, false, true, u"Pause production"_s, u"暂停制作"_s, false, false);
}

void TestTavviWorkspaceMessages::states()
{
    QFETCH(QString, name);
    QFETCH(Json, jobs);
    QFETCH(bool, readOnly);
    QFETCH(bool, failure);
    QFETCH(QString, control);
    QFETCH(bool, reject);
    QFETCH(bool, recover);
    QList<Json> list;
    // The whole entry is passed as extra fields, so workflowPaused and reviewStage reach the job
    // as well. The temporary strings behind c_str() live until the full expression ends, which
    // covers the call.
    for (const Json &entry : jobs)
        list.append(m_f->job(entry["id"].get<std::string>().c_str(),
                             entry["kind"].get<std::string>().c_str(),
                             entry["status"].get<std::string>().c_str(),
                             entry));
    m_f->answerJobs(list);
    m_f->readOnly = readOnly;
    // Must follow the job and read-only setup, because it starts the state.
    show(name.contains(u"-dark"), name.endsWith(u"-zh"));
    if (failure) {
        // The exception is thrown inside a task so that guard() can turn it into the banner's
        // error. The co_return after it is not reached, but it makes the lambda a coroutine;
        // without it the throw would happen at the plain call, before there is a task to await.
        awaitTask(m_f->state->guard([]() -> QCoro::Task<> {
            throw FormatException(u"required_fields"_s);
            co_return;
        }));
    }
    auto *controlButton = find<QPushButton>(u"tavvi-workflow-control"_s);
    QVERIFY(controlButton);
    // isVisibleTo() asks whether the button would show along with the theme scope, so the result
    // does not depend on the window really being on screen.
    QCOMPARE(controlButton->isVisibleTo(m_theme.get()), !control.isEmpty());
    if (!control.isEmpty())
        QCOMPARE(controlButton->text(), control);
    QCOMPARE(controlButton->isEnabled(), !readOnly);
    QCOMPARE(find<QPushButton>(u"tavvi-workflow-reject"_s)->isVisibleTo(m_theme.get()), reject);
    // Tested for existence, not visibility, because the button's name contains a job id and it is
    // expected only for a job needing recovery.
    QCOMPARE(find<QPushButton>(u"tavvi-recover-s"_s) != nullptr, recover);
    QCOMPARE(find<QLabel>(u"tavvi-read-only"_s)->isVisibleTo(m_theme.get()), readOnly);
    QCOMPARE(find<QLabel>(u"tavvi-workspace-error"_s)->isVisibleTo(m_theme.get()), failure);
    QVERIFY(find<QLabel>(u"tavvi-workflow-progress"_s)->isVisibleTo(m_theme.get()));
    QCOMPARE(find<QLabel>(u"tavvi-credits"_s)->text().isEmpty(), false);

    // An error raised after show() can change the height the banner needs, so the size is taken
    // again before the picture.
    m_theme->resize(560, m_theme->sizeHint().height());
    QDir().mkpath(kShots);
    // Lets pending layout and paint events run, so the grab shows the final layout.
    QCoreApplication::processEvents();
    QVERIFY(m_theme->grab().save(kShots + u"/messages-"_s + name + u".png"_s));
}

void TestTavviWorkspaceMessages::progressChangeIsAnnouncedOnce()
{
    // With the image running and the video queued, the banner names the image step and counts 0/2.
    // Once the image has succeeded and the video runs, it names the video step and counts 1/2.
    m_f->answerJobs({m_f->job("i", "image", "running", {{"workflowId", "wf"}}),
                     m_f->job("v", "video", "queued", {{"workflowId", "wf"}})});
    show(false, false);
    auto *progress = find<QLabel>(u"tavvi-workflow-progress"_s);
    QCOMPARE(progress->text(), u"Production: Reference image · Completed 0/2"_s);
    // Created after show(), so events from building the banner are not counted.
    AccessibleEventRecorder recorder;
    m_f->answerJobs({m_f->job("i", "image", "succeeded", {{"workflowId", "wf"}}),
                     m_f->job("v", "video", "running", {{"workflowId", "wf"}})});
    awaitTask(m_f->state->refresh());
    QCOMPARE(progress->text(), u"Production: Video generation · Completed 1/2"_s);
    QCOMPARE(recorder.count(progress, QAccessible::NameChanged), 1);
    // A rebuild with the same progress says nothing.
    awaitTask(m_f->state->refresh());
    QCOMPARE(recorder.count(progress, QAccessible::NameChanged), 1);
}

void TestTavviWorkspaceMessages::controlIsReachedEveryWay_data()
{
    QTest::addColumn<QString>("way");
    // One row for each way that ButtonDrive can press a button, so a way added there is covered
    // here without a change.
    for (const QString &way : ButtonDrive::pressWays())
        QTest::newRow(qPrintable(way)) << way;
}

void TestTavviWorkspaceMessages::controlIsReachedEveryWay()
{
    QFETCH(QString, way);
    m_f->answerJobs({m_f->job("i", "image", "running", {{"workflowId", "wf"}})});
    // The reply leaves the job running; this test looks only at the request that was sent.
    m_f->tavvi.service.route(
        "POST",
        TavviWorkspaceFixture::jobPath(u"i"_s, u"workflow"_s),
        FakeResponse::json(
            {{"jobs", Json::array({m_f->job("i", "image", "running", {{"workflowId", "wf"}})})}}));
    show(false, false);
    auto *control = find<QPushButton>(u"tavvi-workflow-control"_s);
    // Keyboard users can reach the button only if it accepts focus by Tab.
    QVERIFY(control->focusPolicy() & Qt::TabFocus);
    QVERIFY(ButtonDrive::drive(control, way));
    // The post leaves asynchronously, so the body is polled; it reads as empty until the request
    // is recorded.
    QTRY_COMPARE(sentAction(0), uR"({"action":"pause"})"_s);
}

void TestTavviWorkspaceMessages::screenReaderPausesAndContinues()
{
    const Json running = m_f->job("i", "image", "running", {{"workflowId", "wf"}});
    // A paused workflow keeps its job status "running"; only the workflowPaused flag differs, and
    // the button text has to follow that flag.
    const Json paused =
        m_f->job("i", "image", "running", {{"workflowId", "wf"}, {"workflowPaused", true}});
    m_f->answerJobs({running});
    const QString path = TavviWorkspaceFixture::jobPath(u"i"_s, u"workflow"_s);
    // Replies are used up in order: the first post gets the paused job, the second the running
    // one.
    m_f->tavvi.service.routeSequence("POST",
                                     path,
                                     {FakeResponse::json({{"jobs", Json::array({paused})}}),
                                      FakeResponse::json({{"jobs", Json::array({running})}})});
    show(false, false);
    auto *control = find<QPushButton>(u"tavvi-workflow-control"_s);
    QCOMPARE(control->text(), u"Pause production"_s);
    QVERIFY(ButtonDrive::drive(control, u"press action"_s));
    QTRY_COMPARE(control->text(), u"Continue production"_s);
    // The new text alone is not enough: a disabled button would ignore the second press, so wait
    // until it can be pressed again.
    QTRY_VERIFY(control->isEnabled());
    QVERIFY(ButtonDrive::drive(control, u"press action"_s));
    QTRY_COMPARE(control->text(), u"Pause production"_s);
    QCOMPARE(sentAction(0), uR"({"action":"pause"})"_s);
    QCOMPARE(sentAction(1), uR"({"action":"resume"})"_s);
    // Neither pausing nor continuing may ask for confirmation.
    QVERIFY(m_f->ui.questions.isEmpty());
}

QTEST_MAIN(TestTavviWorkspaceMessages)

#include "tst_tavvi_workspace_messages.moc"
