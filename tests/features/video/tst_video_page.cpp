/*
 * Drives the video page in a window and checks what its widgets show. A harness builds the page
 * with its state, and the tests find widgets by object name, click or press them, and compare the
 * result with the state. The usual order is to build the harness, wait for the first load, resize
 * and let events run, then act and check. Two rules are also checked on plain numbers: where the
 * desktop layout begins and how wide the settings panel may be.
 */
#include "video_page_harness.h"

#include "features/video/page/video_brief_card.h"
#include "features/video/page/video_creative_fields_card.h"
#include "features/video/page/video_message_card.h"
#include "features/video/page/video_panel_resize_handle.h"
#include "features/video/page/video_product_image_card.h"
#include "features/video/page/video_settings_card.h"
#include "features/video/page/video_text_model.h"

#include "platform/desktop/modal_select_field.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

// Qt Test pairs a slot ending in _data with the test of the same name and runs that test once per
// row. Each test builds its own harness or fixture, so none depends on what another left behind.
class TestVideoPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedOutShowsTheLogin();
    void layoutFollowsTheWidth_data();
    void layoutFollowsTheWidth();
    void panelWidth_data();
    void panelWidth();
    void dragStopsAtTheBoundAndWideningKeepsIt();
    void collapseHidesTheFooter();
    void manualKeyframesOutsideARun();
    void compactTemplateWithoutImage();
    void readOnlyWithARememberedJob();
    void accessibilityActionsDoWhatClicksDo();
    void screenshots_data();
    void screenshots();
};

namespace {

// Presses a widget as assistive software does, through its accessible interface and not with mouse
// events. A failed check in here returns from this helper only; the calling test goes on with its
// next line.
void press(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

// The steps share one page, so each starts from what the last one left. The reset comes last
// because it drops the picked image.
void TestVideoPage::accessibilityActionsDoWhatClicksDo()
{
    VideoPageHarness harness;
    harness.waitLoaded();
    // The page gets this file when it asks for an image, so it must be set before the press.
    harness.nextPick = PickedProductImage{.bytes = VideoPageHarness::png(), .name = u"a.png"_s};
    auto *choose = harness.find<QPushButton>(u"video-creation-choose-image"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(choose)->text(QAccessible::Name),
             u"Choose product image"_s);
    press(choose);
    QTRY_VERIFY(harness.page->state().briefResult().has_value());
    QCOMPARE(harness.picks, 1);
    QAccessibleInterface *step = QAccessible::queryAccessibleInterface(
        harness.find<QPushButton>(u"video-creation-step-3"_s));
    QVERIFY(step->state().checked);
    auto *toggle = harness.find<QToolButton>(u"video-creation-settings-toggle"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(toggle)->text(QAccessible::Name),
             u"Hide video settings"_s);
    press(toggle);
    QTRY_VERIFY(harness.page->state().settingsCollapsed());
    press(toggle);
    QTRY_VERIFY(!harness.page->state().settingsCollapsed());
    press(harness.find<QPushButton>(u"video-creation-subtitle-add"_s));
    // A button's press action clicks it a moment later, as the keyboard does.
    QTRY_COMPARE(harness.page->state().subtitleLineCount(), 3);
    press(harness.find<QPushButton>(u"video-creation-duration-chip-10"_s));
    QTRY_COMPARE(harness.page->state().durationSeconds(), 10);
    auto *advanced = harness.find<QToolButton>(u"video-creation-advanced"_s);
    press(advanced);
    QTRY_VERIFY(harness.find<QWidget>(u"video-creation-advanced-fields"_s)->isVisible());
    press(harness.find<QPushButton>(u"video-creation-reset"_s));
    QTRY_VERIFY(!harness.page->state().pickedImage());
}

void TestVideoPage::signedOutShowsTheLogin()
{
    // The last argument leaves the user signed out, so the test does not wait for a workspace
    // load.
    VideoPageHarness harness(u"owner"_s, AppStrings::english(), VantleBrightness::Light, false);
    QWidget *login = harness.find<QWidget>(u"video-creation-login-required"_s);
    QVERIFY(login && login->isVisible());
    QVERIFY(!harness.find<QWidget>(u"video-creation-workspace"_s)->isVisible());
    QTest::mouseClick(harness.find<QPushButton>(u"video-creation-login"_s), Qt::LeftButton);
    QCOMPARE(harness.loginOpened, 1);
}

// The limit belongs to the desktop side: 860 is desktop, 859.5 is already compact.
void TestVideoPage::layoutFollowsTheWidth_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("desktop");
    QTest::newRow("860") << 860.0 << true;
    QTest::newRow("859.5") << 859.5 << false;
    QTest::newRow("600") << 600.0 << false;
    QTest::newRow("1400") << 1400.0 << true;
}

void TestVideoPage::layoutFollowsTheWidth()
{
    QFETCH(double, width);
    QFETCH(bool, desktop);
    // Only this call sees the fraction; the window below is sized in whole pixels, so 859.5
    // becomes 859.
    QCOMPARE(VideoCreationPage::usesDesktopLayout(width), desktop);
    VideoPageHarness harness;
    harness.waitLoaded();
    harness.window.resize(int(width), 800);
    QTest::qWait(0);
    // The page decides by the width its workspace gets, which need not be the window's, so the
    // expected layout is worked out from that width and not taken from the row.
    const int body = harness.find<QWidget>(u"video-creation-workspace"_s)->width();
    QCOMPARE(harness.page->showsDesktopLayout(), VideoCreationPage::usesDesktopLayout(body));
    QCOMPARE(harness.page->settingsPanel()->isVisible(), harness.page->showsDesktopLayout());
}

// The rows agree with an upper bound of the body width less 488, and at most 640: 860 - 488 = 372,
// 900 - 488 = 412, 1128 - 488 = 640, while 2000 would give 1512 and stops at 640.
void TestVideoPage::panelWidth_data()
{
    QTest::addColumn<double>("body");
    QTest::addColumn<double>("preferred");
    QTest::addColumn<double>("shown");
    QTest::newRow("860 caps 430 at 372") << 860.0 << 430.0 << 372.0;
    QTest::newRow("900 gives 412") << 900.0 << 430.0 << 412.0;
    QTest::newRow("1128 bound is 640") << 1128.0 << 900.0 << 640.0;
    QTest::newRow("2000 bound stays 640") << 2000.0 << 900.0 << 640.0;
    QTest::newRow("never under 340") << 860.0 << 100.0 << 340.0;
}

void TestVideoPage::panelWidth()
{
    QFETCH(double, body);
    QFETCH(double, preferred);
    QFETCH(double, shown);
    VideoStateFixture fixture;
    std::unique_ptr<VideoCreationPageState> state = fixture.makeState();
    // The drag takes a distance, so it is the wanted width less the present one. In a body of 4000
    // just the fixed limits of 340 and 640 count.
    state->dragSettingsPanel(preferred - state->settingsPanelWidthIn(4000), 4000);
    // The stored width does not depend on the body: 430 stays 430 even where a body of 860 shows
    // only 372.
    QCOMPARE(state->settingsPanelWidth(), std::clamp(preferred, 340.0, 640.0));
    QCOMPARE(state->settingsPanelWidthIn(body), shown);
}

void TestVideoPage::dragStopsAtTheBoundAndWideningKeepsIt()
{
    VideoPageHarness harness;
    harness.waitLoaded();
    harness.window.resize(1000, 800);
    QTest::qWait(0);
    const double body = harness.find<QWidget>(u"video-creation-workspace"_s)->width();
    auto *handle = harness.find<VideoPanelResizeHandle>(u"video-creation-settings-resize"_s);
    QVERIFY(handle && handle->isVisible());
    QCOMPARE(handle->width(), 8);
    QCOMPARE(handle->cursor().shape(), Qt::SplitHCursor);
    const QPoint start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // A move event names no changed button; the left button goes into the held buttons, which
    // tells a drag from a hover. 900 pixels is more than the panel can grow in this window, so the
    // width has to stop at the bound.
    QMouseEvent move(QEvent::MouseMove,
                     QPointF(start + QPoint(900, 0)),
                     handle->mapToGlobal(QPointF(start + QPoint(900, 0))),
                     Qt::NoButton,
                     Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(900, 0));
    const double bound = VideoCreationPageState::settingsPanelUpperBound(body);
    QCOMPARE(harness.page->state().settingsPanelWidth(), bound);
    QTRY_COMPARE(harness.page->settingsPanel()->width(), int(bound));
    // The wider body would allow a wider panel, but the panel keeps the width that the drag
    // stored.
    harness.window.resize(1600, 800);
    QTest::qWait(0);
    QTRY_COMPARE(harness.page->settingsPanel()->width(), int(bound));
}

void TestVideoPage::collapseHidesTheFooter()
{
    VideoPageHarness harness;
    harness.waitLoaded();
    auto *toggle = harness.find<QToolButton>(u"video-creation-settings-toggle"_s);
    QCOMPARE(toggle->toolTip(), u"Hide video settings"_s);
    QVERIFY(harness.find<QPushButton>(u"video-creation-reset"_s)->isVisible());
    // QTest delivers the click before it returns, so the checks need no wait. The toggle has to
    // stay visible while the panel is hidden, as it is also the way back.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(harness.page->state().settingsCollapsed());
    QVERIFY(!harness.page->settingsPanel()->isVisible());
    QVERIFY(!harness.find<QPushButton>(u"video-creation-reset"_s)->isVisible());
    QVERIFY(!harness.find<QPushButton>(u"video-creation-generate"_s)->isVisible());
    QCOMPARE(toggle->toolTip(), u"Show video settings"_s);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(harness.find<QPushButton>(u"video-creation-generate"_s)->isVisible());
}

void TestVideoPage::manualKeyframesOutsideARun()
{
    VideoPageHarness harness;
    harness.waitLoaded();
    // The arguments are uploading, analysing, generating and the keyframe status. Only the status
    // says generating here, so the button keeps its usual text, yet it, the reset and the image
    // choice are locked.
    harness.page->state().setBusyForTesting(false, false, false, u"generating"_s);
    auto *placeholder = harness.find<QWidget>(u"desktop-video-placeholder"_s);
    QVERIFY(placeholder->isVisible());
    const QList<QLabel *> labels = placeholder->findChildren<QLabel *>();
    QVERIFY(std::ranges::any_of(labels, [](QLabel *label) {
        return label->text() == u"Creating and validating keyframes..."_s;
    }));
    auto *generate = harness.find<QPushButton>(u"video-creation-generate"_s);
    QCOMPARE(generate->text(), u"Generate video"_s);
    QVERIFY(!generate->isEnabled());
    QVERIFY(!harness.find<QPushButton>(u"video-creation-reset"_s)->isEnabled());
    QVERIFY(!harness.find<QPushButton>(u"video-creation-choose-image"_s)->isEnabled());
}

void TestVideoPage::compactTemplateWithoutImage()
{
    VideoPageHarness harness;
    harness.waitLoaded();
    harness.window.resize(700, 900);
    QTest::qWait(0);
    QVERIFY(!harness.page->showsDesktopLayout());
    auto *settings = harness.find<VideoSettingsCard>(u"video-creation-settings-card"_s);
    QVERIFY(!settings->isVisible());
    // Choosing a template is enough to show the settings card, with no image picked. The generate
    // button still stays hidden.
    harness.page->state().selectEffectTemplate(harness.page->state().effectTemplates().first());
    QVERIFY(settings->isVisible());
    QVERIFY(settings->showsVideoModel());
    QVERIFY(!harness.find<QPushButton>(u"video-creation-generate"_s)->isVisible());
}

void TestVideoPage::readOnlyWithARememberedJob()
{
    VideoPageHarness harness(u"readonly"_s);
    harness.waitLoaded();
    // For a read-only member the remembered job changes neither the button's text nor its lock.
    harness.page->state().rememberGeneration(
        PendingVideoGeneration::fromJson(Json::parse(R"({"jobId": "vj-9", "runId": 1})")));
    auto *generate = harness.find<QPushButton>(u"video-creation-generate"_s);
    QCOMPARE(generate->text(), u"Generate video"_s);
    QVERIFY(!generate->isEnabled());
    QVERIFY(harness.find<VideoMessageCard>(u"video-creation-read-only"_s)->isVisible());
    QVERIFY(!harness.find<QPushButton>(u"video-creation-choose-image"_s)->isEnabled());
}

// Two widths, two languages and two themes make eight rows. A row's name is built from its values,
// as in "desktop-zh-dark", and starts the names of its pictures.
void TestVideoPage::screenshots_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("width");
    for (const int width : {1280, 720}) {
        for (const bool chinese : {false, true}) {
            for (const bool dark : {false, true}) {
                const QByteArray name = QByteArray(width > 860 ? "desktop" : "compact") +
                                        (chinese ? "-zh" : "-en") + (dark ? "-dark" : "-light");
                QTest::newRow(name.constData()) << chinese << dark << width;
            }
        }
    }
}

// Saves pictures to be looked at; they are not compared with earlier ones, so a changed look does
// not fail the test.
void TestVideoPage::screenshots()
{
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    QFETCH(int, width);
    VideoPageHarness harness(u"owner"_s,
                             chinese ? AppStrings::chinese() : AppStrings::english(),
                             dark ? VantleBrightness::Dark : VantleBrightness::Light);
    harness.waitLoaded();
    harness.window.resize(width, 1100);
    QTest::qWait(0);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    harness.shoot(name + u"-empty"_s);
    harness.nextPick = PickedProductImage{
        .bytes = VideoPageHarness::png({320, 240}), .name = u"lamp.png"_s, .mimeType = {}};
    QTest::mouseClick(harness.find<QPushButton>(u"video-creation-choose-image"_s), Qt::LeftButton);
    // On a timeout the state's own error is printed, so a failed upload or brief shows its cause.
    QTRY_VERIFY2(harness.page->state().briefResult().has_value(),
                 qPrintable(harness.page->state().error().value_or(u"no error"_s)));
    QCOMPARE(harness.page->state().productName().text(), u"Aurora lamp"_s);
    harness.shoot(name + u"-brief"_s);
    // The whole scrolled column, to look at every card.
    auto *scroll = harness.find<QScrollArea>(width > 860 ? u"desktop-video-settings-scroll"_s
                                                         : u"video-creation-compact-scroll"_s);
    QVERIFY(scroll);
    // Grabbing the content widget, and not the scroll area around it, also draws the parts
    // scrolled out of sight.
    scroll->widget()->grab().save(u"/tmp/shots/video/%1-cards.png"_s.arg(name));
}

// The .moc file is included below because the Q_OBJECT class is declared in this .cpp and not in a
// header.
QTEST_MAIN(TestVideoPage)
#include "tst_video_page.moc"
