/*
 * Drives the help video page with fake players, so that loading, playback and errors can be
 * steered and recorded without decoding any media. VideoFixture opens a guide over a base page,
 * and its context makes a new fake for each player the page asks for. All the fakes write to one
 * shared log, where the tests read addresses, headers, captions, calls and releases in the order
 * the players were made. The page works asynchronously, so a test waits for ready() or polls
 * before it looks at widgets.
 */
#include "features/developer/support/help_video_page.h"
#include "features/developer/support/help_video_page_state.h"
#include "features/developer/support/support_scope.h"
#include "features/developer/support/support_service.h"

#include "core/app_lifecycle.h"
#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"

#include "fake_help_video_player.h"
#include "support/button_drive.h"
#include "support/dev_service/support.h"
#include "support/dev_service_fixtures.h"
#include "support/session_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QSlider>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Used both in the recordings and to match or replace routes on the service, so the two can't
// drift apart.
const QString kPersonalCaptions = u"/help/captions/sign-up-personal.en.vtt"_s;
const QString kOrganizationCaptions = u"/help/captions/sign-up-organization.en.vtt"_s;
// What the personal captions say at 500 ms. Tests compare it with the captions in a player's log
// and with the label once the player is moved to 500.
const QString kPersonalAt500 = u"Welcome to Kestrin."_s;
const QString kOrganizationAt500 = u"Create an organisation for your team."_s;

Json recording(const char *id, const QString &source, const QString &captions, Json chapters)
{
    return Json{{"id", id},
                {"source", source.toStdString()},
                {"captions", captions.toStdString()},
                {"chapters", std::move(chapters)}};
}

// The source can be replaced by itself, so a failure test changes the address while captions and
// chapters stay valid. The chapter at 75.5 s shows how a fraction is treated: the label reads
// 1:15, but the seek goes to 75500.
Json personal(const QString &source = u"/help/videos/sign-up-personal.mp4"_s)
{
    return recording("personal",
                     source,
                     kPersonalCaptions,
                     Json::array({Json{{"title", "Start"}, {"seconds", 0}},
                                  Json{{"title", "Verify the email"}, {"seconds", 75.5}}}));
}

// Has one chapter where personal() has two, so a change of recording shows in the number of
// chapter buttons.
Json organization()
{
    return recording("organization",
                     u"/help/videos/sign-up-organization.mp4"_s,
                     kOrganizationCaptions,
                     Json::array({Json{{"title", "Invite members"}, {"seconds", 3}}}));
}

// The order of the recordings counts, since the page starts with the first. An empty array is
// allowed and leads to the "Missing recording" error.
HelpGuide guide(Json recordings)
{
    return HelpGuide::fromJson(Json{{"id", "sign-up"},
                                    {"title", "Sign up"},
                                    {"summary", "From signing up to the first sign-in."},
                                    {"recordings", std::move(recordings)}});
}

// The video page pushed in its scope above a plain page, over the development service, with
// fake players.
struct VideoFixture
{
    // The base page goes in first: the video is opened from it, and popping the video leads back
    // to it.
    VideoFixture() : window(AppStrings::english())
    {
        registerSupportDevService(session.service, DevServiceFixtures());
        session.signIn();
        support = std::make_unique<SupportService>(*session.client, session.config);
        auto *theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
        window.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        base = new QWidget;
        navigator->push(AppRoute::page(base, u"base"_s));
        window.resize(1100, 900);
        window.show();
        // find() sees only visible widgets, so nothing works before the window is up. A
        // constructor can't report a test failure, hence the abort.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("no window");
    }

    // The service and session are lent as plain pointers and must outlive the page. The factory
    // copies the shared pointer to the log, so a player can still write to it after the context is
    // gone.
    SupportContext context()
    {
        SupportContext made;
        made.service = support.get();
        made.session = session.controller.get();
        made.videoPlayer = [log = log]() -> std::unique_ptr<HelpVideoPlayer> {
            return std::make_unique<FakeHelpVideoPlayer>(log);
        };
        return made;
    }

    // Returns before the page is there, because the opening runs as a detached task. Callers wait
    // for ready() or for page().
    void open(const HelpGuide &shown, const QString &language = u"en"_s)
    {
        runDetached(openHelpVideo(base, context(), shown, language), u"test"_s);
    }

    // Searches the whole window, so a page covered by another is still found; null once it is
    // gone.
    HelpVideoPage *page() const { return window.findChild<HelpVideoPage *>(); }
    // Asks the page's state afresh, so after a retry or a change of recording this is the new
    // player. Null without a page or a player.
    FakeHelpVideoPlayer *player() const
    {
        return page() ? qobject_cast<FakeHelpVideoPlayer *>(page()->state().player()) : nullptr;
    }

    // Skips hidden widgets of the same name, so a null result means "not on show" and can be used
    // to check that something is absent.
    template <typename T> T *find(const QString &name) const
    {
        for (T *widget : window.findChildren<T *>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // The video frame has to be visible as well, because loading also ends when it fails. With the
    // error on show this stays false.
    bool ready() const
    {
        return page() && !page()->state().isLoading() && find<QWidget>(u"help-video-frame"_s);
    }

    int requests(const QString &path) const
    {
        return int(session.service.requests("GET", path).size());
    }

    SessionFixture session;
    std::unique_ptr<SupportService> support;
    std::shared_ptr<FakeHelpVideoLog> log = std::make_shared<FakeHelpVideoLog>();
    // Comes after the session, the service and the log, so it is destroyed before them together
    // with the pages in it.
    AppStringsScope window;
    AppNavigator *navigator = nullptr;
    QWidget *base = nullptr;
};

// The cue text is the name passed in, which tells a test whose captions arrived. The 400 ms delay
// leaves time to replace the player while they are still on their way.
FakeResponse delayedCaptions(const QString &file)
{
    return FakeResponse::bytes(u"WEBVTT\n\n00:00.000 --> 00:01.000\n%1\n"_s.arg(file).toUtf8(),
                               "text/vtt")
        .withDelay(400);
}

} // namespace

class TestHelpVideoPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void timeText_data();
    void timeText();
    void playsTheFirstRecordingInItsScope();
    void variants();
    void chapterLabelsAndSeekThenPlay();
    void olderCaptionsNeverReachANewerPlayer();
    void chineseLoadsNoCaptions();
    void pausesAndNeverResumes_data();
    void pausesAndNeverResumes();
    void failuresShowTheErrorWithChaptersDisabled_data();
    void failuresShowTheErrorWithChaptersDisabled();
    void playFailureAndRetry();
    void wideAndNarrow();
    void drivenThroughAccessibility();
};

// The lifecycle is one instance for the whole program. Qt Test runs this after each test and data
// row, also after a failure, so a paused state can't leak into the next one.
void TestHelpVideoPage::cleanup()
{
    AppLifecycle::instance().setStateForTesting(AppLifecycle::State::resumed);
}

void TestHelpVideoPage::timeText_data()
{
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << u"0:00"_s;
    // 59.999 s is cut, not rounded, so it does not become 1:00.
    QTest::newRow("fraction dropped") << qint64(59'999) << u"0:59"_s;
    QTest::newRow("a chapter at 75.5 s") << qint64(75'500) << u"1:15"_s;
    // 3725 s is 62 minutes and 5 seconds; the minutes go on past 59 and no hours appear.
    QTest::newRow("minutes unpadded past the hour") << qint64(3'725'000) << u"62:05"_s;
    QTest::newRow("negative as zero") << qint64(-5) << u"0:00"_s;
}

void TestHelpVideoPage::timeText()
{
    QFETCH(qint64, milliseconds);
    QFETCH(QString, text);
    QCOMPARE(HelpVideoPageState::timeText(milliseconds), text);
}

void TestHelpVideoPage::playsTheFirstRecordingInItsScope()
{
    VideoFixture f;
    f.open(guide(Json::array({personal(), organization()})));
    QTRY_VERIFY(f.ready());
    QVERIFY(qobject_cast<SupportScope *>(f.navigator->currentRoute()->widget));
    QCOMPARE(f.page()->findChild<PageAppBar *>()->title(), u"Sign up"_s);
    // The guide has two recordings, but a player is made only for the one on show.
    QCOMPARE(f.log->players.size(), 1);
    // A reference into the log's list: it holds while no further player is added, which is the
    // case throughout this test.
    const FakeHelpVideoLog::Player &first = f.log->players.first();
    // The recording carries a relative path, which is resolved against the API base address before
    // the player gets it.
    QCOMPARE(
        first.url,
        QUrl(f.session.config.apiBaseUrl).resolved(QUrl(u"/help/videos/sign-up-personal.mp4"_s)));
    QCOMPARE(first.headers, f.support->assetHeaders());
    QVERIFY(first.headers.contains(u"authorization"_s));
    // The English captions arrive without being waited for.
    QTRY_COMPARE(first.captions, QStringList{kPersonalAt500});
    QCOMPARE(f.requests(kPersonalCaptions), 1);

    auto *play = f.find<QAbstractButton>(u"help-video-play"_s);
    QCOMPARE(play->toolTip(), u"Play"_s);
    QVERIFY(ButtonDrive::drive(play, u"press action"_s));
    QVERIFY(f.player()->isPlaying());
    QCOMPARE(play->toolTip(), u"Pause"_s);
    // The fake's position moves only when told to. At 500 ms the time still reads 0:00, as
    // fractions are dropped.
    f.player()->moveTo(500);
    QCOMPARE(f.find<QLabel>(u"help-video-caption"_s)->text(), kPersonalAt500);
    QCOMPARE(f.find<QLabel>(u"help-video-time"_s)->text(), u"0:00 / 1:30"_s);
    QVERIFY(ButtonDrive::drive(play, u"click"_s));
    QVERIFY(!f.player()->isPlaying());
    // Past the captions, the caption line is empty and keeps its room.
    auto *caption = f.find<QLabel>(u"help-video-caption"_s);
    // Taken while a caption is showing, to compare with the same button's place once the caption
    // is empty.
    const int controlsAt = play->mapTo(f.page(), QPoint()).y();
    f.player()->moveTo(20'000);
    QCOMPARE(caption->text(), QString());
    // Gives the layout time to run; without it the button could not have moved yet and the check
    // would prove nothing.
    QTest::qWait(50);
    QCOMPARE(play->mapTo(f.page(), QPoint()).y(), controlsAt);
    QCOMPARE(f.find<QLabel>(u"help-video-time"_s)->text(), u"0:20 / 1:30"_s);
    // The slider counts in milliseconds, like the player.
    QCOMPARE(f.find<QSlider>(u"help-video-position"_s)->value(), 20'000);
}

// The choice between recordings appears only when there is more than one to choose from.
void TestHelpVideoPage::variants()
{
    VideoFixture f;
    f.open(guide(Json::array({personal()})));
    QTRY_VERIFY(f.ready());
    QVERIFY(!f.page()->findChild<ModalSelectField *>(u"help-video-variant"_s));
    f.navigator->pop();
    // The old page has to be gone first, or page() could find it in place of the one opened next.
    QTRY_VERIFY(!f.page());

    f.open(guide(Json::array({personal(), organization()})));
    QTRY_VERIFY(f.ready());
    auto *variant = f.page()->findChild<ModalSelectField *>(u"help-video-variant"_s);
    QVERIFY(variant);
    QCOMPARE(variant->label(), u"Registration type"_s);
    QStringList labels;
    for (const ModalSelectOption &option : variant->options())
        labels.append(option.label);
    // The labels follow the order of the recordings and are worded by the page, while the value
    // stays the recording's id.
    QCOMPARE(labels, (QStringList{u"Personal account"_s, u"Organization account"_s}));
    QCOMPARE(variant->valueAs<QString>(), u"personal"_s);
}

void TestHelpVideoPage::chapterLabelsAndSeekThenPlay()
{
    VideoFixture f;
    f.open(guide(Json::array({personal(), organization()})));
    QTRY_VERIFY(f.ready());
    auto *chapter = f.find<QAbstractButton>(u"help-video-chapter-1"_s);
    QVERIFY(chapter);
    QCOMPARE(chapter->text(), u"1:15  Verify the email"_s);
    QVERIFY(chapter->isEnabled());
    QVERIFY(ButtonDrive::drive(chapter, u"press action"_s));
    // Skips the one call logged before the chapter was pressed. The seek has to come before play,
    // or the video would start at the old position.
    QTRY_COMPARE(f.log->players.last().calls.mid(1), (QStringList{u"seek 75500"_s, u"play"_s}));
    QVERIFY(f.player()->isPlaying());

    QVERIFY(ButtonDrive::drive(f.find<QAbstractButton>(u"help-video-replay"_s), u"click"_s));
    // Three entries are skipped now: the first call and the chapter's seek and play.
    QTRY_COMPARE(f.log->players.last().calls.mid(3), (QStringList{u"seek 0"_s, u"play"_s}));

    // Another recording brings its own chapters.
    f.page()->state().chooseRecording(u"organization"_s);
    QTRY_VERIFY(f.ready());
    QTRY_COMPARE(f.find<QAbstractButton>(u"help-video-chapter-0"_s)->text(),
                 u"0:03  Invite members"_s);
    // The organization recording has a single chapter, so the second button of the previous
    // recording must be gone.
    QVERIFY(!f.find<QAbstractButton>(u"help-video-chapter-1"_s));
}

// Captions are fetched separately from the video, so an answer can come after its player was
// replaced. The test makes three players in turn: 0 for the personal recording, 1 for its retry
// and 2 for the organization. The first two are replaced before their captions arrive, and only
// the last may receive any, namely its own.
void TestHelpVideoPage::olderCaptionsNeverReachANewerPlayer()
{
    VideoFixture f;
    // These replace the service's own caption routes and must be in place before the page opens
    // and asks for them.
    f.session.service.route("GET", kPersonalCaptions, delayedCaptions(u"personal"_s));
    f.session.service.route("GET", kOrganizationCaptions, delayedCaptions(u"organization"_s));
    f.open(guide(Json::array({personal(), organization()})));
    QTRY_VERIFY(f.ready());
    // The request must be out before the error is reported, or there would be no late answer to
    // test.
    QTRY_COMPARE(f.requests(kPersonalCaptions), 1);

    // A retry while the captions are on their way.
    f.player()->reportError(u"decoder gone"_s);
    QTRY_VERIFY(f.find<QAbstractButton>(u"help-video-error-retry"_s));
    QVERIFY(ButtonDrive::drive(f.find<QAbstractButton>(u"help-video-error-retry"_s),
                               u"press action"_s));
    QTRY_VERIFY(f.ready());
    QTRY_COMPARE(f.requests(kPersonalCaptions), 2);
    // Then another recording, again before they arrive.
    auto *variant = f.page()->findChild<ModalSelectField *>(u"help-video-variant"_s);
    variant->setValue(u"organization"_s);
    f.page()->state().chooseRecording(u"organization"_s);
    QTRY_VERIFY(f.ready());
    // The field and the state are both set to the organization, yet just one more player is made.
    QTRY_COMPARE(f.log->players.size(), 3);
    QTRY_COMPARE(f.log->players[2].captions, QStringList{u"organization"_s});
    // Longer than the 400 ms delay, so the answers to the older requests have had time to arrive.
    // Only after that do the empty lists below mean something.
    QTest::qWait(600);
    QCOMPARE(f.log->players[0].captions, QStringList());
    QCOMPARE(f.log->players[1].captions, QStringList());
    QCOMPARE(f.log->players[2].captions, QStringList{u"organization"_s});
    QVERIFY(f.log->players[0].released);
    QVERIFY(f.log->players[1].released);
}

void TestHelpVideoPage::chineseLoadsNoCaptions()
{
    VideoFixture f;
    f.open(guide(Json::array({personal(), organization()})), u"zh"_s);
    QTRY_VERIFY(f.ready());
    // Gives a stray caption request time to show up before the count is checked.
    QTest::qWait(300);
    QCOMPARE(f.requests(kPersonalCaptions), 0);
    QCOMPARE(f.log->players.first().captions, QStringList());
    QVERIFY(!f.find<QLabel>(u"help-video-caption"_s));
    // The text follows the language given to open(), although the window around the page provides
    // the English strings.
    QCOMPARE(f.find<QAbstractButton>(u"help-video-play"_s)->toolTip(), u"\u64ad\u653e"_s);
    QCOMPARE(f.page()->findChild<ModalSelectField *>(u"help-video-variant"_s)->label(),
             u"\u6ce8\u518c\u7c7b\u578b"_s);
}

void TestHelpVideoPage::pausesAndNeverResumes_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("inactive") << u"inactive"_s;
    QTest::newRow("hidden") << u"hidden"_s;
    QTest::newRow("paused") << u"paused"_s;
    QTest::newRow("a page pushed above") << u"push"_s;
}

// Starts playback, takes the page out of use in one of four ways, brings it back and checks that
// the video stays paused.
void TestHelpVideoPage::pausesAndNeverResumes()
{
    QFETCH(QString, cause);
    VideoFixture f;
    f.open(guide(Json::array({personal()})));
    QTRY_VERIFY(f.ready());
    QVERIFY(ButtonDrive::drive(f.find<QAbstractButton>(u"help-video-play"_s), u"click"_s));
    QVERIFY(f.player()->isPlaying());

    if (cause == u"push"_s) {
        f.navigator->push(AppRoute::page(new QWidget, u"above"_s));
        QTRY_VERIFY(!f.player()->isPlaying());
        // The video page is on top again, which must not start it.
        f.navigator->pop();
    } else {
        const AppLifecycle::State state = cause == u"inactive"_s ? AppLifecycle::State::inactive
                                          : cause == u"hidden"_s ? AppLifecycle::State::hidden
                                                                 : AppLifecycle::State::paused;
        AppLifecycle::instance().setStateForTesting(state);
        QTRY_VERIFY(!f.player()->isPlaying());
        AppLifecycle::instance().setStateForTesting(AppLifecycle::State::resumed);
    }
    QTest::qWait(100);
    QVERIFY(!f.player()->isPlaying());
    // The single play call is the one from the button. Counting calls would also reveal a restart
    // that was over before isPlaying() was read.
    QCOMPARE(f.log->players.last().calls.count(u"play"_s), 1);
}

void TestHelpVideoPage::failuresShowTheErrorWithChaptersDisabled_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("initialisation fails") << u"initialize"_s;
    QTest::newRow("the player reports an error") << u"report"_s;
    QTest::newRow("a source outside /help/") << u"outside"_s;
    QTest::newRow("a source on another origin") << u"origin"_s;
    QTest::newRow("a source climbing out of /help/") << u"dots"_s;
    QTest::newRow("no recording") << u"none"_s;
}

// Each row spoils one thing, and all must end with the error in place of the video frame. What
// else is checked depends on how far the page got: without a recording there are no chapters, and
// with a refused source there is no player.
void TestHelpVideoPage::failuresShowTheErrorWithChaptersDisabled()
{
    QFETCH(QString, failure);
    VideoFixture f;
    // A valid recording is the default; the "report" row keeps it and fails later, through the
    // player.
    Json recordings = Json::array({personal()});
    if (failure == u"initialize"_s)
        f.log->initializeFailure = u"no such media"_s;
    else if (failure == u"outside"_s)
        recordings = Json::array({personal(u"/api/videos/sign-up.mp4"_s)});
    else if (failure == u"origin"_s)
        recordings = Json::array({personal(u"https://cdn.example.com/help/videos/a.mp4"_s)});
    else if (failure == u"dots"_s)
        recordings = Json::array({personal(u"/help/%2e%2e/api/secret.mp4"_s)});
    else if (failure == u"none"_s)
        recordings = Json::array();
    // For the "dots" row, %2e%2e stands for "..", so /help/%2e%2e/api/secret.mp4 leads to
    // /api/secret.mp4 although its text begins with /help/.
    f.open(guide(recordings));
    QTRY_VERIFY(f.page() && !f.page()->state().isLoading());
    // An error can be reported only by a player that exists, so this row waits for the video first
    // and sees its chapters enabled.
    if (failure == u"report"_s) {
        QTRY_VERIFY(f.ready());
        QVERIFY(f.find<QAbstractButton>(u"help-video-chapter-1"_s)->isEnabled());
        f.player()->reportError(u"decoder gone"_s);
    }
    QTRY_VERIFY(f.find<QWidget>(u"help-video-error"_s));
    QVERIFY(!f.find<QWidget>(u"help-video-frame"_s));
    // Returns early, since the checks below use chapter buttons that a guide without recordings
    // doesn't have.
    if (failure == u"none"_s) {
        QCOMPARE(f.page()->state().error(), u"Missing recording"_s);
        QVERIFY(!f.find<QAbstractButton>(u"help-video-chapter-0"_s));
        QCOMPARE(f.log->players.size(), 0);
        return;
    }
    if (failure != u"report"_s) {
        QVERIFY(f.page()->state().error());
        QVERIFY(!f.find<QAbstractButton>(u"help-video-chapter-0"_s)->isEnabled());
        QVERIFY(!f.find<QAbstractButton>(u"help-video-chapter-1"_s)->isEnabled());
    }
    // These sources are turned down before a player is made, so no address or session header
    // reaches one.
    if (failure == u"outside"_s || failure == u"origin"_s || failure == u"dots"_s)
        QCOMPARE(f.log->players.size(), 0);
    // Nothing was fetched outside the help assets.
    for (const RecordedRequest &request : f.session.service.requests())
        QVERIFY2(!request.path.startsWith(u"/api/videos"_s), qPrintable(request.path));
}

// Here loading succeeds and play() is what fails; the page must show that error too and recover
// from it.
void TestHelpVideoPage::playFailureAndRetry()
{
    VideoFixture f;
    f.log->playFailure = u"cannot play"_s;
    f.open(guide(Json::array({personal()})));
    QTRY_VERIFY(f.ready());
    QVERIFY(ButtonDrive::drive(f.find<QAbstractButton>(u"help-video-play"_s), u"click"_s));
    QTRY_VERIFY(f.find<QWidget>(u"help-video-error"_s));
    QCOMPARE(f.page()->state().error(), u"cannot play"_s);
    QVERIFY(!f.find<QAbstractButton>(u"help-video-chapter-0"_s)->isEnabled());

    // The players share this setting through the log, so without clearing it the retry's player
    // would fail as well.
    f.log->playFailure.clear();
    QVERIFY(ButtonDrive::drive(f.find<QAbstractButton>(u"help-video-error-retry"_s),
                               u"press action"_s));
    QTRY_VERIFY(f.ready());
    // Retry makes a second player instead of using the failed one again, and the first is
    // released.
    QCOMPARE(f.log->players.size(), 2);
    QVERIFY(f.log->players[0].released);
    QVERIFY(f.find<QAbstractButton>(u"help-video-chapter-0"_s)->isEnabled());
    QVERIFY(ButtonDrive::drive(f.find<QAbstractButton>(u"help-video-chapter-0"_s), u"click"_s));
    QTRY_VERIFY(f.player()->isPlaying());
}

// Checks the two layouts by comparing the edges of the player and the chapters, first in the
// window's 1100 width and then at 700.
void TestHelpVideoPage::wideAndNarrow()
{
    VideoFixture f;
    f.open(guide(Json::array({personal()})));
    QTRY_VERIFY(f.ready());
    auto *player = f.find<QWidget>(u"help-video-player"_s);
    auto *chapters = f.find<QWidget>(u"help-video-chapters"_s);
    // The body is at most 980 wide: the player and the chapters side by side.
    QTRY_VERIFY(chapters->geometry().left() > player->geometry().right());
    // The video keeps its own aspect ratio, at the top of its column.
    QWidget *frame = f.find<QWidget>(u"help-video-frame"_s);
    // The fake's video is 16 to 9, so a frame 640 wide must be 360 high.
    QTRY_COMPARE(frame->height(), qRound(frame->width() * 9.0 / 16.0));
    QCOMPARE(frame->y(), 0);
    // The player is about twice as wide as the chapters: 640 and 320 would give exactly 0, and a
    // difference below 40 is let through.
    QVERIFY(qAbs(player->width() - 2 * chapters->width()) < 40);
    // Narrow enough for the chapters to move below the player and take its full width.
    f.window.resize(700, 900);
    QTRY_VERIFY(chapters->geometry().top() > player->geometry().bottom());
    QCOMPARE(chapters->width(), player->width());
    QTRY_COMPARE(frame->height(), qRound(frame->width() * 9.0 / 16.0));
}

void TestHelpVideoPage::drivenThroughAccessibility()
{
    VideoFixture f;
    f.open(guide(Json::array({personal(), organization()})));
    QTRY_VERIFY(f.ready());
    // Every control is named for a screen reader.
    for (QAbstractButton *button : f.page()->findChildren<QAbstractButton *>()) {
        // Hidden buttons can't be reached by a screen reader, so they need no name here.
        if (!button->isVisible())
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(button->objectName()));
    }
    QVERIFY(ButtonDrive::drive(f.find<QAbstractButton>(u"help-video-play"_s), u"press action"_s));
    QVERIFY(f.player()->isPlaying());
    QVERIFY(ButtonDrive::drive(f.find<QAbstractButton>(u"help-video-play"_s), u"press action"_s));
    QVERIFY(!f.player()->isPlaying());

    // The position bar seeks without playing.
    auto *position = f.find<QSlider>(u"help-video-position"_s);
    // Sets the value the way assistive technology does, through the slider's accessible interface
    // rather than the widget.
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(position);
    QCOMPARE(bar->text(QAccessible::Name), u"Video position"_s);
    QVERIFY(bar->valueInterface());
    bar->valueInterface()->setCurrentValue(30'000);
    // The value is in milliseconds and goes to the player unchanged.
    QCOMPARE(f.log->players.last().calls.last(), u"seek 30000"_s);
    QVERIFY(!f.player()->isPlaying());
    // The player's own progress moves the bar without seeking.
    const qsizetype calls = f.log->players.last().calls.size();
    f.player()->moveTo(31'000);
    QCOMPARE(position->value(), 31'000);
    // If the bar answered the player's progress with a seek, playback would keep interrupting
    // itself; the unchanged count rules that out.
    QCOMPARE(f.log->players.last().calls.size(), calls);

    QVERIFY(ButtonDrive::drive(f.find<QAbstractButton>(u"help-video-replay"_s), u"press action"_s));
    QTRY_COMPARE(f.log->players.last().calls.mid(calls), (QStringList{u"seek 0"_s, u"play"_s}));
    QVERIFY(
        ButtonDrive::drive(f.find<QAbstractButton>(u"help-video-chapter-1"_s), u"press action"_s));
    // Counts on from the same mark: the two entries skipped are the replay's seek and play.
    QTRY_COMPARE(f.log->players.last().calls.mid(calls + 2),
                 (QStringList{u"seek 75500"_s, u"play"_s}));
}

QTEST_MAIN(TestHelpVideoPage)
#include "tst_help_video_page.moc"
