/*
 * Drives the widget for one subtitle line against a live page state and checks both directions:
 * what the view shows from the state, and what typing, switching or removing writes back. Qt Test
 * runs init() before every test function and data row, so each starts from the same two lines. The
 * tests build views by zero-based line index, find the controls by type or key, act on them and
 * then read the state. The overlay editor is a counting stub in one test and the real sheet under
 * a navigator in another.
 */
#include "video_state_fixture.h"

#include "features/video/page/video_creation_page_keys.h"
#include "features/video/page/video_subtitle_line_view.h"
#include "features/video/page/video_text_model.h"
#include "features/video/page/video_text_overlay_editor.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/navigation/app_navigator.h"

#include "support/button_drive.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// Stands for an editor closed without saving. The co_return makes this a coroutine, so it yields
// the same task type as a real editor and finishes at once with no draft.
QCoro::Task<std::optional<VideoTextOverlayDraft>> closedEditor()
{
    co_return std::nullopt;
}

} // namespace

// The view of one subtitle line, offscreen: its keys, what it enables, the overlay switch
// through a click, the keyboard and an assistive toggle, and the narrow layout.
class TestVideoSubtitleLineView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void keysAndTexts();
    void typingReachesTheLine();
    void overlaySwitch_data();
    void overlaySwitch();
    void editStyleOpensTheEditor();
    void editStyleOpensTheSheet_data();
    void editStyleOpensTheSheet();
    void removeNeedsAnotherLine();
    void narrowStacksTheControls();
    void screenshots();

private:
    // Declared before the state so that it is destroyed after the state it made.
    std::unique_ptr<VideoStateFixture> m_fixture;
    std::unique_ptr<VideoCreationPageState> m_state;
};

// Waits until the workspace has loaded before filling in the name and the lines, so that loading
// cannot overlap the test data. The name matters: the overlay recommended for the last line is
// built from it.
void TestVideoSubtitleLineView::init()
{
    m_fixture = std::make_unique<VideoStateFixture>();
    m_state = m_fixture->makeState();
    m_state->initState();
    QVERIFY(QTest::qWaitFor([this] { return !m_state->loadingWorkspace(); }));
    m_state->productName().setText(u"Aurora desk lamp"_s);
    m_state->replaceSubtitleLines({u"Warm light"_s, u"Order today"_s}, false, true);
}

// Keys take the zero-based index while the heading counts from one, so index 1 reads "Subtitle 2".
// As the last line it has its overlay switched on, with a text that begins with the product name.
void TestVideoSubtitleLineView::keysAndTexts()
{
    VideoSubtitleLineView view(*m_state, 1);
    view.resize(420, 160);
    QVERIFY(view.findChild<QPlainTextEdit *>(VideoCreationPageKeys::subtitleLine(1)));
    QVERIFY(view.findChild<QCheckBox *>(u"video-creation-overlay-enabled-1"_s));
    QVERIFY(view.findChild<QPushButton *>(u"video-creation-overlay-edit-1"_s));
    QCOMPARE(view.findChild<QPlainTextEdit *>()->toPlainText(), u"Order today"_s);
    const QList<QLabel *> labels = view.findChildren<QLabel *>();
    QCOMPARE(labels[0]->text(), u"Subtitle 2"_s);
    QVERIFY(view.findChild<QCheckBox *>()->isChecked());
    // The view is never shown here, so isVisible() would be false for every child; isHidden()
    // tells only whether the label itself was hidden.
    QVERIFY(!labels[1]->isHidden());
    QVERIFY(labels[1]->text().startsWith(u"Aurora desk lamp"_s));
}

void TestVideoSubtitleLineView::typingReachesTheLine()
{
    VideoSubtitleLineView view(*m_state, 0);
    auto *field = view.findChild<QPlainTextEdit *>();
    // Selecting first makes the typed text replace "Warm light" instead of being inserted into it.
    field->selectAll();
    QTest::keyClicks(field, u"Bright"_s);
    QCOMPARE(m_state->subtitleLine(0).text(), u"Bright"_s);
    QVERIFY(m_state->subtitlesEdited());
}

void TestVideoSubtitleLineView::overlaySwitch_data()
{
    QTest::addColumn<QString>("way");
    for (const QString &way : ButtonDrive::ways())
        QTest::newRow(qPrintable(way)) << way;
}

void TestVideoSubtitleLineView::overlaySwitch()
{
    QFETCH(QString, way);
    VideoSubtitleLineView view(*m_state, 0);
    view.resize(420, 160);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The test itself links the state's signal to refresh(), so the toggle is redrawn from the
    // state after each change. Passing the view as context ends the connection when the view goes
    // out of scope, while the state lives on.
    QObject::connect(
        m_state.get(), &VideoCreationPageState::changed, &view, [&view] { view.refresh(); });
    auto *toggle = view.findChild<QCheckBox *>();
    QVERIFY(!toggle->isChecked());
    QVERIFY(ButtonDrive::drive(toggle, way));
    QVERIFY(m_state->textOverlayDrafts()[0].enabled);
    QVERIFY(m_state->textOverlaysEdited());
    QVERIFY(toggle->isChecked());
    QVERIFY(ButtonDrive::drive(toggle, way));
    QVERIFY(!m_state->textOverlayDrafts()[0].enabled);
}

void TestVideoSubtitleLineView::editStyleOpensTheEditor()
{
    int opened = 0;
    // The stub ignores the draft and the suggestions and only counts calls, so this test covers
    // the button's route to the state without opening a sheet.
    m_state->setOverlayEditor([&opened](VideoTextOverlayDraft, QList<VideoTextOverlaySuggestion>) {
        ++opened;
        return closedEditor();
    });
    VideoSubtitleLineView view(*m_state, 1);
    QTest::mouseClick(view.findChild<QPushButton *>(), Qt::LeftButton);
    QTRY_COMPARE(opened, 1);
    view.setEditingEnabled(false);
    QVERIFY(!view.findChild<QPushButton *>()->isEnabled());
    QVERIFY(!view.findChild<QCheckBox *>()->isEnabled());
    QVERIFY(!view.findChild<QPlainTextEdit *>()->isEnabled());
}

void TestVideoSubtitleLineView::editStyleOpensTheSheet_data()
{
    QTest::addColumn<QString>("closeWith");
    QTest::newRow("save") << VideoCreationPageKeys::overlayEditor(u"save"_s);
    QTest::newRow("close") << VideoCreationPageKeys::overlayEditor(u"close"_s);
}

void TestVideoSubtitleLineView::editStyleOpensTheSheet()
{
    QFETCH(QString, closeWith);
    AppStringsScope window(AppStrings::english());
    auto *theme = new ThemeScope;
    window.setChild(theme);
    auto *navigator = new AppNavigator;
    theme->setChild(navigator);
    auto *page = new QWidget;
    auto *view = new VideoSubtitleLineView(*m_state, 1, page);
    view->resize(420, 160);
    navigator->push(AppRoute::page(page, u"home"_s));
    m_state->setDialogContext(page);
    window.resize(800, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<VideoTextOverlayDraft> before = m_state->textOverlayDrafts();
    QTest::mouseClick(view->findChild<QPushButton *>(VideoCreationPageKeys::overlayEdit(1)),
                      Qt::LeftButton);
    QTRY_VERIFY(window.findChild<VideoTextOverlayEditor *>());
    auto *text =
        window.findChild<QPlainTextEdit *>(VideoCreationPageKeys::overlayEditor(u"text"_s));
    text->selectAll();
    QTest::keyClicks(text, u"Shop now"_s);
    QTest::mouseClick(window.findChild<QPushButton *>(closeWith), Qt::LeftButton);
    QTRY_VERIFY(!window.findChild<VideoTextOverlayEditor *>());
    // The same text is typed in both rows, so only the closing button decides whether it reaches
    // the draft. The saved draft is polled for because the sheet may be gone before the state has
    // stored it; value(1) gives a default draft if the list is too short.
    if (closeWith.endsWith(u"save"_s)) {
        QTRY_COMPARE(m_state->textOverlayDrafts().value(1).text, u"Shop now"_s);
        QVERIFY(m_state->textOverlaysEdited());
    } else {
        // Polling cannot prove that nothing happens, so the event loop runs briefly to let an
        // unwanted write show up before the comparison.
        QTest::qWait(20);
        QCOMPARE(m_state->textOverlayDrafts(), before);
        QVERIFY(!m_state->textOverlaysEdited());
    }
}

void TestVideoSubtitleLineView::removeNeedsAnotherLine()
{
    VideoSubtitleLineView view(*m_state, 1);
    auto *remove = view.findChild<QToolButton *>();
    QVERIFY(remove->isEnabled());
    QCOMPARE(remove->toolTip(), u"Remove subtitle"_s);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(m_state->subtitleLineCount(), 1);
    // The first view was built for index 1, which no longer exists after the removal, so a new
    // view is built for the remaining line.
    VideoSubtitleLineView last(*m_state, 0);
    QVERIFY(!last.findChild<QToolButton *>()->isEnabled());
}

void TestVideoSubtitleLineView::narrowStacksTheControls()
{
    VideoSubtitleLineView view(*m_state, 1);
    view.resize(420, 160);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *toggle = view.findChild<QCheckBox *>();
    auto *edit = view.findChild<QPushButton *>();
    // Dividing by 4 lets the centres differ by up to 3 pixels: 81 and 83 both give 20, though 83
    // and 84 already give 20 and 21. geometry() is relative to the parent, so the comparison needs
    // both controls to share one.
    QCOMPARE(toggle->geometry().center().y() / 4, edit->geometry().center().y() / 4);
    view.resize(300, 190);
    QTRY_VERIFY(edit->geometry().top() >= toggle->geometry().bottom());
}

void TestVideoSubtitleLineView::screenshots()
{
    const QString folder = u"/tmp/shots/video"_s;
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        for (const bool chinese : {false, true}) {
            ThemeScope theme(
                VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light));
            auto *strings =
                new AppStringsScope(chinese ? AppStrings::chinese() : AppStrings::english());
            theme.setChild(strings);
            m_state->setStrings(chinese ? AppStrings::chinese() : AppStrings::english());
            // The drafts are synced after the strings change and before the views are built, so
            // the views start from the synced drafts.
            m_state->syncOverlayDrafts();
            auto *host = new QWidget;
            auto *column = new QVBoxLayout(host);
            column->addWidget(new VideoSubtitleLineView(*m_state, 0, host));
            column->addWidget(new VideoSubtitleLineView(*m_state, 1, host));
            strings->setChild(host);
            theme.resize(420, 340);
            theme.show();
            QVERIFY(QTest::qWaitForWindowExposed(&theme));
            const QString name = u"%1/subtitle_lines_%2_%3.png"_s.arg(
                folder, dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s);
            QVERIFY(theme.grab().save(name));
            theme.resize(320, 400);
            QTest::qWait(20);
            // Dropping the four characters of ".png" turns "subtitle_lines_dark_zh.png" into
            // "subtitle_lines_dark_zh_narrow.png". The images are only saved, not compared with a
            // reference.
            QVERIFY(theme.grab().save(name.chopped(4) + u"_narrow.png"_s));
        }
    }
}

// The test class has Q_OBJECT inside a .cpp, so the generated .moc must be included after the
// class for its slots to be found and linked.
QTEST_MAIN(TestVideoSubtitleLineView)
#include "tst_video_subtitle_line_view.moc"
