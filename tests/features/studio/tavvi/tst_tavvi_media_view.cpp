/*
 * Opens the real TavviMediaPage in a shown window and checks its widgets, takes screenshots in
 * both themes and languages, and operates its buttons through accessibility actions. init() builds
 * the fake service, the session and a window of nested scopes around a navigator, and open()
 * pushes a page for one job onto it. The id of the job selects the answer of the fake service, so
 * a test picks success, failure or an incomplete copy by the job it opens. The window must go
 * before the services its widgets use, which is the order in cleanup().
 */
#include "tavvi_service_fixture.h"

#include "features/reporting/content_report_button.h"
#include "features/studio/tavvi/tavvi_media_page.h"
#include "features/studio/tavvi/tavvi_media_page_state.h"
#include "features/studio/tavvi/tavvi_media_player_view.h"

#include "core/app_lifecycle.h"
#include "core/detached_task.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/content_report_service.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"
#include "platform/photo_library.h"
#include "platform/video_view.h"

#include "support/button_drive.h"
#include "support/fake_byte_range.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kOrg = u"personal-1"_s;
// A fixed path outside m_temp, so the pictures remain after the test has ended and its temporary
// folder is gone.
const QString kShots = u"/tmp/shots/tavvi-media"_s;
const char kDownloads[] = "/api/studio/tavvi/projects/p1/jobs/*";

// A tall picture with a visible shape, so that scaling or cropping mistakes can be seen in the
// screenshots. drivenThroughAccessibility() calls it again to compare the saved file with what the
// service sent.
QByteArray picture()
{
    QImage image(720, 1280, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(0x1E3A8A));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromRgb(0xFEF3C7));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(360, 520), 180, 180);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TavviJob jobOf(const QString &id, const QString &kind, const QString &mime)
{
    TavviJob job;
    job.id = id;
    job.kind = kind;
    job.status = u"succeeded"_s;
    job.result = Json{{"mime", mime.toStdString()}};
    return job;
}

} // namespace

class TestTavviMediaView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void shotsOfEveryKind();
    void drivenThroughAccessibility();
    void accountChangeShowsTheNoticeForGood();

private:
    // The page of job pushed over a first route, shown.
    TavviMediaPage *open(const TavviJob &job);
    void setLook(bool dark, bool chinese);
    void shoot(const QString &name);

    QTemporaryDir m_temp;
    std::unique_ptr<TavviServiceFixture> m_tavvi;
    std::unique_ptr<SessionFixture> m_account;
    std::unique_ptr<AppLifecycle> m_lifecycle;
    std::unique_ptr<PhotoLibrary> m_library;
    std::shared_ptr<TavviService> m_service;
    std::unique_ptr<ContentReportService> m_reportService;
    std::unique_ptr<ReportedContentController> m_reports;
    // What the loader of the reports controller returns as hidden keys. A test changes it and
    // calls refresh() to act as if the content had been hidden.
    QStringList m_hidden;
    // The paths handed out by the replaced save dialog. The current size numbers the next file, so
    // names do not repeat while the list grows.
    QStringList m_saved;
    std::unique_ptr<AppStringsScope> m_window;
    // Points into the tree under m_window, like m_navigator below. Neither is deleted separately,
    // and both are valid only between init() and cleanup().
    ThemeScope *m_theme = nullptr;
    AppNavigator *m_navigator = nullptr;
};

void TestTavviMediaView::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // The page's folders go here. Qt answers the canonical path, so it must exist first.
    const QString temp = QDir(m_temp.path()).filePath(u"tmp"_s);
    QVERIFY(QDir().mkpath(temp));
    qputenv("TMPDIR", temp.toLocal8Bit());
}

void TestTavviMediaView::init()
{
    m_tavvi = std::make_unique<TavviServiceFixture>();
    m_account = std::make_unique<SessionFixture>();
    m_account->setMemberships(Json::array({SessionFixture::membership(kOrg, u"personal"_s)}));
    m_account->signIn();
    m_lifecycle = std::make_unique<AppLifecycle>();
    m_lifecycle->setStateForTesting(AppLifecycle::State::resumed);
    const QDir root(m_temp.path());
    m_library = std::make_unique<PhotoLibrary>(root.filePath(u"Pictures/Kestrin"_s),
                                               root.filePath(u"Videos/Kestrin"_s));
    m_service = std::make_shared<TavviService>(*m_tavvi->client, *m_tavvi->preferences);
    m_service->setPhotoLibrary(m_library.get());
    m_reportService = std::make_unique<ContentReportService>(*m_tavvi->client);
    m_hidden.clear();
    m_reports = std::make_unique<ReportedContentController>(
        *m_account->controller,
        m_tavvi->service.baseUrl(),
        *m_account->preferences,
        [this]() -> QCoro::Task<QStringList> { co_return m_hidden; });
    awaitTask(m_reports->refresh());

    const QByteArray clip = readFile(TestPaths::build(KESTRIN_TAVVI_TEST_CLIP));
    const QByteArray speech = readFile(TestPaths::build(KESTRIN_TAVVI_TEST_SPEECH));
    const QByteArray image = picture();
    // Lets the first download of "shaky" fail and later ones succeed: fetch_sub() returns the old
    // value, which is 1 and then 0. The counter sits behind a shared pointer because the handler
    // captures by copy, and copies of it must count together.
    auto shakyFailures = std::make_shared<std::atomic<int>>(1);
    m_tavvi->service.route("GET", kDownloads, [=](const RecordedRequest &r) {
        // The job id is the second segment from the end: ".../jobs/image/download" gives "image".
        const QString job = r.path.section(u'/', -2, -2);
        if (job == u"shaky" && shakyFailures->fetch_sub(1) > 0)
            return FakeResponse::error(500, u"server_error"_s, u"down"_s);
        if (job == u"image" || job == u"shaky")
            return FakeResponse::bytes(image, "image/png");
        if (job == u"broken")
            return FakeResponse::error(500, u"server_error"_s, u"down"_s);
        if (job == u"bundle")
            return FakeResponse::bytes(QByteArray(4096, 'z'), "application/zip");
        const bool audio = job == u"speech";
        const FakeResponse whole =
            FakeResponse::bytes(audio ? speech : clip, audio ? "audio/mpeg" : "video/mp4")
                .withByteRanges();
        // The copy of this one never completes; the player's ranges do.
        if (job == u"uncopied" && r.header("range").isEmpty())
            return FakeResponse::dropped();
        return answerByteRange(whole, r.header("range"));
    });
    m_tavvi->service.route(
        "POST", "/api/content-reports", FakeResponse::json({{"reported", true}}));

    // The scopes are nested as strings, theme, reports and navigator, so that a page pushed onto
    // the navigator finds all three above it.
    m_window = std::make_unique<AppStringsScope>(AppStrings::english());
    m_theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
    m_window->setChild(m_theme);
    auto *reports = new ContentReportScope(m_reportService.get(), m_reports.get());
    m_theme->setChild(reports);
    m_navigator = new AppNavigator;
    reports->setChild(m_navigator);
    // The first route stays below the media page, so popping a page leaves the navigator with
    // something to show.
    m_navigator->push(AppRoute::page(new QWidget, u"workspace"_s));
    m_window->resize(560, 720);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestTavviMediaView::cleanup()
{
    // The widgets use the services through references and plain pointers, so the whole window is
    // destroyed before any of them.
    m_window.reset();
    m_reports.reset();
    m_reportService.reset();
    m_service.reset();
    m_library.reset();
    m_lifecycle.reset();
    m_account.reset();
    m_tavvi.reset();
    const QDir temp(QDir::tempPath());
    for (const QString &entry : temp.entryList(QDir::NoDotAndDotDot | QDir::AllEntries))
        QDir(temp.filePath(entry)).removeRecursively();
}

TavviMediaPage *TestTavviMediaView::open(const TavviJob &job)
{
    TavviMediaPageOptions options;
    options.lifecycle = m_lifecycle.get();
    // Replaces the file dialog, which would wait for a person, with one that answers at once with
    // a new path. The path is noted here, before the page has written anything to it.
    options.saveDialog = [this](QWidget *,
                                FileDialogOptions) -> QCoro::Task<std::optional<QString>> {
        const QString path = QDir(m_temp.path()).filePath(u"saved-%1"_s.arg(m_saved.size()));
        m_saved.append(path);
        co_return path;
    };
    auto *page = new TavviMediaPage(m_service, *m_account->controller, kOrg, u"p1"_s, job, options);
    runDetached(m_navigator->push(AppRoute::page(page, u"tavvi-media"_s)));
    // QVERIFY cannot be used here, as it expands to a plain return and this function returns a
    // pointer. A page that does not become current is reported as a warning and the calling test
    // fails on its own checks.
    if (!QTest::qWaitFor([this, page] { return m_navigator->isCurrent(page); }))
        qWarning("the media page did not become the current route");
    return page;
}

void TestTavviMediaView::setLook(bool dark, bool chinese)
{
    m_theme->setTheme(
        VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light));
    m_window->setStrings(chinese ? AppStrings::chinese() : AppStrings::english());
}

// Saves four pictures for one name, for example image_dark_zh.png. It ends in the light English
// look because the tests compare English texts afterwards.
void TestTavviMediaView::shoot(const QString &name)
{
    QDir().mkpath(kShots);
    for (const bool dark : {false, true}) {
        for (const bool chinese : {false, true}) {
            setLook(dark, chinese);
            // Runs the event loop briefly so that the new theme and texts are laid out before the
            // window is captured.
            QTest::qWait(50);
            const QString look =
                u"_%1_%2.png"_s.arg(dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s);
            QVERIFY(m_window->grab().save(kShots + u'/' + name + look));
        }
    }
    setLook(false, false);
}

void TestTavviMediaView::shotsOfEveryKind()
{
    TavviMediaPage *image = open(jobOf(u"image"_s, u"image"_s, u"image/png"_s));
    QTRY_VERIFY(!image->state().loading());
    QCOMPARE(image->appBar()->title(), u"Preview"_s);
    QVERIFY(image->saveButton()->isVisible());
    QCOMPARE(image->shareButton()->text(), u"Share"_s);
    shoot(u"image"_s);
    m_navigator->pop();

    TavviMediaPage *video = open(jobOf(u"video"_s, u"video"_s, u"video/mp4"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!video->state().loading(), 20000);
    QVERIFY(video->state().player());
    video->state().togglePlay();
    // Playing on for a while and then pausing gives a still frame from inside the clip, and the
    // wait for a non-null frame keeps the picture from being taken without one.
    QTRY_VERIFY_WITH_TIMEOUT(video->state().player()->position() > 500, 10000);
    video->state().pause();
    QTRY_VERIFY(!video->state().player()->currentFrame().isNull());
    shoot(u"video"_s);
    m_navigator->pop();

    TavviMediaPage *speech = open(jobOf(u"speech"_s, u"audio"_s, u"audio/mpeg"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!speech->state().loading(), 20000);
    // Sound has no place in the photo gallery, so the save button is hidden and the other button
    // takes over both roles in its text.
    QVERIFY(!speech->saveButton()->isVisible());
    QCOMPARE(speech->shareButton()->text(), u"Save or share"_s);
    shoot(u"audio"_s);
    m_navigator->pop();

    TavviMediaPage *bundle = open(jobOf(u"bundle"_s, u"bundle"_s, u"application/zip"_s));
    QTRY_VERIFY(!bundle->state().loading());
    QCOMPARE(bundle->findChild<QLabel *>(u"tavvi-media-file-ready"_s)->text(),
             u"The file is ready to save or share."_s);
    shoot(u"zip"_s);
    m_navigator->pop();

    TavviMediaPage *uncopied = open(jobOf(u"uncopied"_s, u"video"_s, u"video/mp4"_s));
    // Only the copy fails for this job. The page offers its own retry for that, separate from the
    // one shown when the preview itself cannot be prepared.
    QTRY_VERIFY_WITH_TIMEOUT(uncopied->state().downloadError() != nullptr, 20000);
    QTRY_VERIFY(uncopied->cacheRetryButton()->isVisible());
    shoot(u"copy-interrupted"_s);
    m_navigator->pop();

    TavviMediaPage *broken = open(jobOf(u"broken"_s, u"image"_s, u"image/png"_s));
    QTRY_VERIFY(broken->state().error());
    QVERIFY(broken->retryButton()->isVisible());
    shoot(u"failed"_s);
    m_navigator->pop();

    const TavviJob reported = jobOf(u"video"_s, u"video"_s, u"video/mp4"_s);
    TavviMediaPage *hidden = open(reported);
    QTRY_VERIFY_WITH_TIMEOUT(hidden->state().player(), 20000);
    // The keys come from the open page itself, so the list returned at the next refresh is certain
    // to match this content.
    m_hidden = hidden->state().reportTarget().visibilityKeys();
    awaitTask(m_reports->refresh());
    QTRY_VERIFY(!hidden->state().player());
    QCOMPARE(hidden->findChild<QLabel *>(u"tavvi-media-hidden"_s)->text(),
             u"This response has been hidden. Thank you for your report; it will be reviewed."_s);
    QVERIFY(!hidden->reportButton()->isVisible());
    shoot(u"hidden"_s);
}

void TestTavviMediaView::drivenThroughAccessibility()
{
    const QString press = u"press action"_s;
    const QByteArray image = picture();
    // Retry: the first preparation fails, the second finds the picture.
    TavviMediaPage *shaky = open(jobOf(u"shaky"_s, u"image"_s, u"image/png"_s));
    QTRY_VERIFY(shaky->state().error());
    QVERIFY(ButtonDrive::drive(shaky->retryButton(), press));
    QTRY_VERIFY(shaky->state().file());
    QVERIFY(!shaky->state().error());
    QVERIFY(ButtonDrive::drive(shaky->saveButton(), press));
    QTRY_COMPARE(QDir(m_library->imageFolder()).entryList(QDir::Files).size(), 1);
    // A save still in progress would make the state refuse the next press, so the share button is
    // used only after it has ended.
    QTRY_VERIFY(!shaky->state().sharing());
    QVERIFY(ButtonDrive::drive(shaky->shareButton(), press));
    QTRY_COMPARE(m_saved.size(), 1);
    // Waits for the content and not just for the path, because the dialog's answer is recorded
    // before the file is copied.
    QTRY_COMPARE(readFile(m_saved.constFirst()), image);
    m_navigator->pop();

    TavviMediaPage *video = open(jobOf(u"video"_s, u"video"_s, u"video/mp4"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!video->state().loading(), 20000);
    QToolButton *play = video->playerView()->playButton();
    QCOMPARE(play->accessibleName(), u"Play"_s);
    QVERIFY(ButtonDrive::drive(play, press));
    QTRY_VERIFY_WITH_TIMEOUT(video->state().player()->isPlaying(), 10000);
    QTRY_COMPARE(play->toolTip(), u"Pause"_s);
    // Leaving the application pauses; coming back does not play again.
    m_lifecycle->setStateForTesting(AppLifecycle::State::paused);
    QTRY_VERIFY(!video->state().player()->isPlaying());
    m_lifecycle->setStateForTesting(AppLifecycle::State::resumed);
    // Allows time for an unwanted restart to happen. A waiting check would succeed on its first
    // look and prove nothing.
    QTest::qWait(100);
    QVERIFY(!video->state().player()->isPlaying());

    QVERIFY(ButtonDrive::drive(video->reportButton(), press));
    QRadioButton *reason = nullptr;
    // The reasons appear only some time after the button press, so the search is repeated until it
    // finds one. The extra parentheses mark the assignment inside the condition as intended.
    QTRY_VERIFY((reason = m_window->findChild<QRadioButton *>(
                     u"content-report-reason-misinformation_or_scam"_s)));
    QVERIFY(ButtonDrive::drive(reason, u"click"_s));
    QVERIFY(
        ButtonDrive::drive(m_window->findChild<QPushButton *>(u"content-report-submit"_s), press));
    QTRY_VERIFY(!m_tavvi->service.requests("POST", "/api/content-reports").isEmpty());
    QTRY_COMPARE(m_navigator->depth(), 1);
}

void TestTavviMediaView::accountChangeShowsTheNoticeForGood()
{
    TavviMediaPage *video = open(jobOf(u"video"_s, u"video"_s, u"video/mp4"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!video->state().loading(), 20000);
    QPointer<VideoView> player = video->state().player();
    QVERIFY(player);
    QVERIFY(ButtonDrive::drive(video->playerView()->playButton(), u"press action"_s));
    QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying(), 10000);
    auto *notice = video->findChild<QWidget *>(u"tavvi-media-changed"_s);
    // The notice exists from the start and is merely hidden, so the test can hold on to it and
    // watch it appear.
    QVERIFY(notice && !notice->isVisible());

    awaitTask(m_account->controller->signOut());
    // The player goes with the notification, before anything is drawn again.
    QVERIFY(!video->state().player());
    QVERIFY(notice->isVisible());
    QVERIFY(!video->findChild<QWidget *>(u"tavvi-report-preview"_s)->isVisible());
    QTRY_VERIFY(!player);
    shoot(u"account-changed"_s);

    m_account->signIn();
    QTRY_VERIFY(m_account->controller->user().has_value());
    // Delivers events still queued after the sign-in, so that a page wrongly coming back to life
    // would show in the checks below.
    QCoreApplication::processEvents();
    QVERIFY(notice->isVisible());
    QVERIFY(!video->state().player());
    QVERIFY(!video->state().validScope());
}

QTEST_MAIN(TestTavviMediaView)
#include "tst_tavvi_media_view.moc"
