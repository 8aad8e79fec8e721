/*
 * Drives a studio panel's assets stage from end to end against the development service, through
 * button presses, menu clicks and accessible actions. DevFixture builds the service, a manual
 * clock, the window, the navigator and the panel, and both tests work through its helpers. A
 * typical step presses a button by object name, waits until the panel is idle without an error,
 * then advances the manual clock until the result shows up. Later steps rely on state left by
 * earlier ones, with extraction first and generation next. The first test checks the resulting
 * state, while the second saves a picture of the stage and its dialogs in four variants.
 */
#include "studio_service_fixture.h"

#include "features/studio/studio_story_workflow_panel.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/painted_list_accessible.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_menu.h"
#include "platform/external_link.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"

#include "support/button_drive.h"
#include "support/dev_service_fixtures.h"
#include "support/manual_clock.h"
#include "support/test_paths.h"

#include <QAccessible>
#include <QDir>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Looks the child up again on each try for up to five seconds, since dialogs appear some time
// after the press that asks for them. Gives null on timeout: QVERIFY cannot be used in a function
// that returns a value, so the caller has to check the pointer.
template <typename T> T *awaitChild(QWidget *window, const QString &name)
{
    T *found = nullptr;
    if (!QTest::qWaitFor([&] { return (found = window->findChild<T *>(name)) != nullptr; }, 5000))
        return nullptr;
    return found;
}

// Picks the row of the select field through the menu's list.
void chooseOption(ModalSelectField *field, int row)
{
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_VERIFY(field->menu());
    QListView *list = field->menu()->optionList();
    // A row has no valid rectangle until the list has been laid out, and the click below needs its
    // centre.
    QTRY_VERIFY(list->visualRect(list->model()->index(row, 0)).isValid());
    // The click goes to the viewport because visualRect is in viewport coordinates.
    QTest::mouseClick(list->viewport(),
                      Qt::LeftButton,
                      {},
                      list->visualRect(list->model()->index(row, 0)).center());
    QTRY_VERIFY(!field->isMenuOpen());
}

// The fixture story's assets stage in a window against the development service.
struct DevFixture
{
    explicit DevFixture(const AppStrings &texts = AppStrings::english(),
                        VantleBrightness brightness = VantleBrightness::Light)
        : window(texts)
    {
        DevServiceFixtures fixtures;
        if (fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)))
            fixtures.applyTo(fixture.service);
        auto *theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        theme->setChild(navigator);
        // shots() grabs the whole window, so this size also sets the size of its pictures.
        window.resize(900, 4200);
        StudioStoryWorkflowPanelInputs inputs;
        inputs.project.id = u"story-tide"_s;
        inputs.stage = u"assets"_s;
        inputs.service = fixture.workflow.get();
        inputs.clock = &clock;
        // Answers an image request with whatever picked holds at that moment, so a test sets
        // picked before it presses an import button. The lambda captures this, so the fixture must
        // stay where it was built.
        inputs.imageSelector = [this](ImageSource) -> QCoro::Task<std::optional<QString>> {
            co_return picked;
        };
        panel = new StudioStoryWorkflowPanel(std::move(inputs));
        // The callback returns the value it is given, as if the user had confirmed an edit without
        // changing anything, so no step stops to wait for input.
        panel->state().setContext(
            panel,
            [](QString,
               Json value,
               std::span<const StudioEditField>,
               std::span<const StudioEditRows>) -> QCoro::Task<std::optional<Json>> {
                co_return value;
            });
        navigator->push(AppRoute::page(panel, u"panel"_s));
        window.show();
    }

    StudioStoryWorkflowPanelState &state() { return panel->state(); }

    // Presses the panel button through its accessible action and waits for the action.
    void press(const QString &key)
    {
        // The lookup is part of the retried condition, so a button that is created or enabled late
        // is still found. The key is the failure message and tells which step got stuck.
        QPushButton *button = nullptr;
        QTRY_VERIFY2((button = panel->findChild<QPushButton *>(key)) && button->isEnabled(),
                     qPrintable(key));
        pressed(button);
    }

    // A screen reader's press clicks a moment later: waits for the click.
    static void pressed(QPushButton *button)
    {
        // The spy has to exist before the press, or an early click would go uncounted. Exactly one
        // click is expected.
        QSignalSpy clicks(button, &QPushButton::clicked);
        QVERIFY(ButtonDrive::drive(button, u"press action"_s));
        QTRY_COMPARE(clicks.size(), 1);
    }

    // Waits for the running action to end and fails with the panel's own error text if it left
    // one. Belongs after each press that starts service work.
    void settle()
    {
        QTRY_VERIFY(!state().busy());
        QVERIFY2(!state().error(), qPrintable(state().error().value_or(QString())));
    }

    // Checks first, so a condition that already holds leaves the clock alone. Otherwise each round
    // moves the manual clock by 3 seconds and gives the event loop 150 ms of real time to handle
    // what that sets off. Eight rounds cover 24 seconds on the manual clock in about 1.2 real
    // seconds, and then the condition is checked a last time.
    void pollUntil(const std::function<bool()> &done)
    {
        for (int i = 0; i < 8 && !done(); ++i) {
            clock.advance(std::chrono::seconds(3));
            QTest::qWait(150);
        }
        QVERIFY(done());
    }

    // Members are destroyed in reverse order, so the window goes before the clock and the service,
    // to which the panel was given pointers. Keep these two declared ahead of the window.
    StudioServiceFixture fixture;
    ManualClock clock;
    AppStringsScope window;
    AppNavigator *navigator = new AppNavigator;
    StudioStoryWorkflowPanel *panel = nullptr;
    std::optional<QString> picked;
};

} // namespace

// The development service's assets stage driven through the panel's accessible controls.
class TstStudioAssetsDevService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and each data row, even when a check ended it early. The
    // opener set in candidatesVoicesAndStyle refers to a local list and must not outlive it.
    void cleanup() { setExternalLinkOpenerForTesting({}); }
    void candidatesVoicesAndStyle();
    void shots_data();
    void shots();
};

void TstStudioAssetsDevService::candidatesVoicesAndStyle()
{
    DevFixture f;
    QList<QUrl> opened;
    // Records links instead of opening them, and returns true to report success.
    setExternalLinkOpenerForTesting([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    QTRY_VERIFY(!f.state().loading());
    f.press(u"studio-workflow-extract-assets"_s);
    f.settle();
    QTRY_VERIFY(f.panel->findChild<QWidget *>(u"studio-workflow-asset-asset-style"_s));
    // Lets the pending refresh finish before the next action is pressed.
    f.pollUntil([&f] { return !f.state().refreshPending(); });
    f.press(u"studio-workflow-generate-missing"_s);
    f.settle();
    // The button is looked up anew on each round, and the null check comes first because it may
    // not exist yet.
    f.pollUntil([&f] {
        return f.panel->findChild<QPushButton *>(
                   u"studio-workflow-generate-visual-asset-keeper"_s) &&
               f.panel->findChild<QPushButton *>(u"studio-workflow-generate-visual-asset-keeper"_s)
                   ->isEnabled();
    });
    const QList<Json> candidates = f.state().assets().candidatesOf(u"asset-keeper"_s);
    // Logs changing requests and candidate requests ahead of the count check, so that a failure
    // there comes with the traffic that led to it.
    for (const RecordedRequest &r : f.fixture.service.requests())
        if (r.method != u"GET" || r.path.contains(u"candidates"))
            qDebug() << r.method << r.path << r.body.left(300);
    QCOMPARE(candidates.size(), 1);
    QVERIFY(candidates.constFirst()["status"] == Json("succeeded"));
    // The adopt button's object name ends with the candidate's id, so the id has to be read from
    // the state first.
    const QString id = QString::fromStdString(candidates.constFirst()["id"].get<std::string>());
    f.press(u"studio-workflow-adopt-visual-"_s + id);
    f.settle();
    QTRY_VERIFY(f.state().assets().hasAdoptedVisual(u"asset-keeper"_s));

    f.press(u"studio-workflow-choose-voice-asset-keeper"_s);
    auto *voice = awaitChild<ModalSelectField>(&f.window, u"studio-voice-dialog-field"_s);
    QVERIFY(voice);
    chooseOption(voice, 0);
    DevFixture::pressed(f.window.findChild<QPushButton *>(u"studio-voice-dialog-adopt"_s));
    f.settle();
    QTRY_COMPARE(f.state().assets().adoptedVoices(u"asset-keeper"_s).size(), 1);
    // The audition button is named after the adopted voice's id in the same way.
    const QString profile = QString::fromStdString(
        f.state().assets().adoptedVoices(u"asset-keeper"_s).constFirst()["id"].get<std::string>());
    f.pollUntil([&f] { return !f.state().refreshPending(); });
    f.press(u"studio-workflow-audition-"_s + profile);
    f.settle();
    QCOMPARE(opened.size(), 1);
    // path() leaves out any query string, so only the file name's ending counts.
    QVERIFY(opened.constFirst().path().endsWith(u".mp3"));

    f.pollUntil([&f] { return !f.state().refreshPending(); });
    f.press(u"studio-workflow-style-preset"_s);
    auto *preset = awaitChild<ModalSelectField>(&f.window, u"studio-preset-dialog-field"_s);
    QVERIFY(preset);
    chooseOption(preset, 1);
    QVERIFY(f.window.findChild<QWidget *>(u"studio-preset-dialog-description"_s)->isVisible());
    DevFixture::pressed(f.window.findChild<QPushButton *>(u"studio-preset-dialog-adopt"_s));
    f.settle();
    QTRY_VERIFY(Json(f.state().visual())["currentRevision"]["content"]["medium"]["type"] == "2d");

    f.pollUntil([&f] { return !f.state().refreshPending(); });
    f.press(u"studio-workflow-style-preview"_s);
    f.settle();
    // Two images are listed as soon as the action ends, but their status may still change, so
    // success of the first one is polled for separately.
    QCOMPARE(f.state().assets().previewImages().size(), 2);
    f.pollUntil([&f] {
        const QList<Json> images = f.state().assets().previewImages();
        return !images.isEmpty() && images.constFirst()["status"] == Json("succeeded");
    });

    QTemporaryDir dir;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The upper-case suffix is part of the case. The image format is passed to save() explicitly
    // and does not depend on the name.
    f.picked = dir.filePath(u"Lamp.PNG"_s);
    QVERIFY(picture.save(*f.picked, "PNG"));
    f.press(u"studio-workflow-import-visual-asset-lantern"_s);
    f.settle();
    QTRY_COMPARE(f.state().assets().candidatesOf(u"asset-lantern"_s).size(), 2);

    f.pollUntil([&f] { return !f.state().refreshPending(); });
    f.press(u"studio-workflow-import-library-asset-harbour"_s);
    QListView *list = awaitChild<QListView>(&f.window, u"studio-library-list"_s);
    QVERIFY(list);
    QPushButton *more = f.window.findChild<QPushButton *>(u"studio-library-more"_s);
    // The first page holds 24 of the 31 rows. Pressing the button brings in the other 7, and with
    // nothing left to load the button hides.
    QTRY_COMPARE(list->model()->rowCount(), 24);
    QVERIFY(more->isVisible());
    DevFixture::pressed(more);
    // The 30 seeded images and the one uploaded above.
    QTRY_COMPARE(list->model()->rowCount(), 31);
    QTRY_VERIFY(!more->isVisible());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(list);
    // The cast is unchecked, so this list's accessible interface has to be a
    // PaintedListAccessible.
    auto *painted = static_cast<PaintedListAccessible *>(accessible);
    // Index 2 is the third row. It is chosen through its accessible press action, without a mouse
    // click.
    QAccessibleInterface *line = painted->rowInterface(2);
    QVERIFY(line && line->actionInterface());
    line->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    f.settle();
    QTRY_COMPARE(f.state().assets().candidatesOf(u"asset-harbour"_s).size(), 2);
}

// Gives four rows: en-light, en-dark, zh-light and zh-dark. The row's tag becomes part of the
// picture's file name, so the runs do not overwrite each other.
void TstStudioAssetsDevService::shots_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("dark");
    for (const bool chinese : {false, true}) {
        for (const bool dark : {false, true})
            QTest::addRow("%s-%s", chinese ? "zh" : "en", dark ? "dark" : "light")
                << chinese << dark;
    }
}

// The stage with candidates, and its dialogs, in /tmp/shots/studio-assets.
void TstStudioAssetsDevService::shots()
{
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    const QString dir = u"/tmp/shots/studio-assets"_s;
    QDir().mkpath(dir);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    DevFixture f(chinese ? AppStrings::chinese() : AppStrings::english(),
                 dark ? VantleBrightness::Dark : VantleBrightness::Light);
    // Waits 300 ms so that pending layout and painting can finish, then saves for example
    // stage-en-light.png.
    const auto shoot = [&dir, &tag, &f](const QString &name) {
        QTest::qWait(300);
        QVERIFY(f.window.grab().save(dir + u'/' + name + u'-' + tag + u".png"_s));
    };
    // Leaves a dialog without adopting anything by popping it off the navigator. The action that
    // opened it must end before the next button is pressed, hence the wait.
    const auto close = [&f] {
        f.navigator->pop();
        QTRY_VERIFY(!f.state().busy());
    };
    QTRY_VERIFY(!f.state().loading());
    f.press(u"studio-workflow-extract-assets"_s);
    f.settle();
    f.pollUntil([&f] { return !f.state().refreshPending(); });
    f.press(u"studio-workflow-generate-missing"_s);
    f.settle();
    f.pollUntil([&f] {
        // value(0) gives a default-constructed Json while the list is still empty, so the
        // comparison is simply false and polling goes on.
        return f.state().assets().candidatesOf(u"asset-keeper"_s).value(0)["status"] ==
               Json("succeeded");
    });
    shoot(u"stage"_s);

    // From here each dialog is opened, awaited, photographed and closed in turn, so only one is
    // open at a time.
    f.press(u"studio-workflow-choose-voice-asset-keeper"_s);
    QVERIFY(awaitChild<QWidget>(&f.window, u"studio-voice-dialog"_s));
    shoot(u"voice"_s);
    close();
    f.press(u"studio-workflow-style-preset"_s);
    auto *preset = awaitChild<ModalSelectField>(&f.window, u"studio-preset-dialog-field"_s);
    QVERIFY(preset);
    chooseOption(preset, 0);
    shoot(u"preset"_s);
    close();
    f.press(u"studio-workflow-image-model"_s);
    QVERIFY(awaitChild<QWidget>(&f.window, u"studio-model-picker"_s));
    shoot(u"model"_s);
    close();
    f.press(u"studio-workflow-import-library-asset-harbour"_s);
    QVERIFY(awaitChild<QListView>(&f.window, u"studio-library-list"_s));
    shoot(u"library"_s);
    close();
    f.press(u"studio-workflow-remove-asset-asset-lantern"_s);
    QVERIFY(awaitChild<QWidget>(&f.window, u"studio-asset-remove-dialog"_s));
    shoot(u"remove"_s);
    close();
}

// Supplies main() with an application object. The moc include after it is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TstStudioAssetsDevService)
#include "tst_studio_assets_dev_service.moc"
