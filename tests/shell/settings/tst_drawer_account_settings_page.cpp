/*
 * Tests the account settings page: its static text and type helpers, the choosing and uploading of
 * a profile photo, and the rows that lead to other pages. A Fixture signs in, registers a canned
 * answer for the avatar upload and shows the page with a Picker in place of a file dialog. A photo
 * test writes a file, hands its path to the Picker, runs pickAndUploadAvatar() and then looks at
 * the recorded requests and the page's error label. Toasts are shared by the whole process, so
 * tests that cause one hide it before they end.
 */
#include "features/account/drawer_account_avatar.h"
#include "features/account/drawer_account_settings_page.h"
#include "features/account/editable_account_avatar.h"
#include "platform/controls/settings_action_row.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_view.h"
#include "platform/desktop/unavailable_area_page.h"

#include "core/async_wakeup.h"

#include "core/theme/vantle_app_theme.h"
#include "settings_harness.h"
#include "support/await_task.h"

#include <QDir>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The id is fixed because the label tests depend on the name and e-mail alone.
AuthUser user(const QString &name, const QString &email)
{
    AuthUser value;
    value.id = u"u1"_s;
    value.displayName = name;
    value.email = email;
    return value;
}

// The picker hands out one prepared file, or none, when the test lets it go.
struct Picker
{
    // The path to hand out. std::nullopt plays the user who closes the picker without choosing.
    std::optional<QString> file;
    // While true, a call to the selector stays suspended, which freezes the page in the middle of
    // an upload.
    bool held = false;
    AsyncWakeup wakeup;
    // Counts calls to the selector, including those still waiting, as it goes up before the wait.
    int asked = 0;

    // The returned lambda is a coroutine, and its captured pointer lives in the lambda object, not
    // in the coroutine's frame. Both the stored selector and this Picker must therefore outlive a
    // call that is still suspended.
    ImageSelector selector()
    {
        return [this](ImageSource) -> QCoro::Task<std::optional<QString>> {
            ++asked;
            // The flag is tested again after each wake-up, so a wake-up that comes while held is
            // still true just leads to another wait. The file is read after the loop, so it may be
            // set as late as just before let().
            while (held)
                co_await wakeup.wait();
            co_return file;
        };
    }
    // The flag is cleared before the wake-up. In the other order a coroutine resumed at once would
    // still see held as true and go back to waiting.
    void let()
    {
        held = false;
        wakeup.wake();
    }
};

struct Fixture : SettingsHarness
{
    // The upload route is set before the page exists, so it is ready for the first request. The
    // two empty arguments leave out the optional inputs, which the tests of the document rows and
    // account deletion rely on.
    Fixture() : SettingsHarness(700)
    {
        signIn(Json::array({SessionFixture::membership(u"org-1"_s, u"personal"_s)}));
        session.service.route("POST",
                              "/api/account/avatar",
                              FakeResponse::json({{"avatar_url", "https://cdn.invalid/a.png"}}));
        page =
            new DrawerAccountSettingsPage(*session.controller, {}, picker.selector(), {}, content);
        content->push(AppRoute::page(page, u"account"_s));
        QCoreApplication::processEvents();
    }

    // Fills the file with the letter x, which is no image in any format. An upload that is
    // accepted as image/png thus shows that the type comes from the file name and not from the
    // content. The path is empty when the file can't be opened.
    QString writeFile(const QString &name, qint64 size)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(QByteArray(size, 'x'));
        return path;
    }

    // Counts requests that reached the service, so a file turned down by the page's own checks
    // leaves it at 0.
    int uploads() const
    {
        return int(session.service.requests("POST", "/api/account/avatar").size());
    }

    QTemporaryDir folder;
    Picker picker;
    DrawerAccountSettingsPage *page = nullptr;
};

} // namespace

class TestDrawerAccountSettingsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void mimeType_data();
    void mimeType();
    void accountLabel_data();
    void accountLabel();
    void breakOpportunities();
    void avatarInitial_data();
    void avatarInitial();
    void avatarRules_data();
    void avatarRules();
    void avatarErrorInTheErrorColour_data();
    void avatarErrorInTheErrorColour();
    void cancelledPickerShowsNothing();
    void tapWhileUploadingDoesNothing();
    void identityRowShowsTheEmail();
    void deleteAccountWithoutBuilderAnswersTrue();
    void legalRowsOpenTheirPages();
};

// Test mode sends QStandardPaths to separate locations, away from the user's own settings and
// data. The short toast duration keeps a toast from lingering over later checks.
void TestDrawerAccountSettingsPage::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    AppToast::setDisplayDurationOverride(std::chrono::milliseconds(50));
}

// A declared type is trimmed, lower-cased and cut at the semicolon, so " Image/JPG; q=1" gives
// "image/jpeg". If something is declared it decides alone: "image/heic" is refused although the
// file is called photo.png. The name's ending counts when nothing but blanks is declared, and it
// needs the dot, so the name "png" has no type.
void TestDrawerAccountSettingsPage::mimeType_data()
{
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("type");
    QTest::newRow("jpg with a parameter") << u" Image/JPG; q=1"_s << u"a.bin"_s << u"image/jpeg"_s;
    QTest::newRow("declared png") << u"image/png"_s << u"a"_s << u"image/png"_s;
    QTest::newRow("declared webp") << u"image/webp"_s << u"a"_s << u"image/webp"_s;
    QTest::newRow("declared gif") << u"image/gif"_s << u"a"_s << u"image/gif"_s;
    QTest::newRow("heic named png is refused") << u"image/heic"_s << u"photo.png"_s << QString();
    QTest::newRow("upper-case name") << QString() << u"AVATAR.PNG"_s << u"image/png"_s;
    QTest::newRow("jpeg name") << QString() << u"me.jpeg"_s << u"image/jpeg"_s;
    QTest::newRow("jpg name") << QString() << u"me.JPG"_s << u"image/jpeg"_s;
    QTest::newRow("webp name") << QString() << u"me.webp"_s << u"image/webp"_s;
    QTest::newRow("gif name") << QString() << u"me.gif"_s << u"image/gif"_s;
    QTest::newRow("blank declared falls to the name") << u"  "_s << u"me.gif"_s << u"image/gif"_s;
    QTest::newRow("bmp name") << QString() << u"me.bmp"_s << QString();
    QTest::newRow("no ending") << QString() << u"png"_s << QString();
}

void TestDrawerAccountSettingsPage::mimeType()
{
    QFETCH(QString, declared);
    QFETCH(QString, fileName);
    QFETCH(QString, type);
    // The data column can't hold "no type" directly, so an empty string stands for std::nullopt.
    const std::optional<QString> expected =
        type.isEmpty() ? std::nullopt : std::optional<QString>(type);
    QCOMPARE(DrawerAccountSettingsPage::avatarMimeType(declared, fileName), expected);
}

// The label is the trimmed display name, else the part of the trimmed e-mail before the @. With
// "@example.com" that part would be empty, so the whole address stays; with neither name nor
// e-mail the localized word for an account is used.
void TestDrawerAccountSettingsPage::accountLabel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("label");
    QTest::newRow("display name") << u" Ada "_s << u"ada@example.com"_s << u"Ada"_s;
    QTest::newRow("blank name, e-mail") << u"   "_s << u" grace@example.com "_s << u"grace"_s;
    QTest::newRow("e-mail starting with @") << QString() << u"@example.com"_s << u"@example.com"_s;
    QTest::newRow("no @") << QString() << u"localuser"_s << u"localuser"_s;
    QTest::newRow("nothing") << QString() << QString() << u"Account"_s;
}

void TestDrawerAccountSettingsPage::accountLabel()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, label);
    QCOMPARE(DrawerAccountSettingsPage::accountLabel(user(name, email), AppStrings::english()),
             label);
    // No user at all gives the same fallback as a user without name and e-mail, here in Chinese.
    QCOMPARE(DrawerAccountSettingsPage::accountLabel(std::nullopt, AppStrings::chinese()),
             u"账户"_s);
}

void TestDrawerAccountSettingsPage::breakOpportunities()
{
    // U+200B has no width but allows a line break, so a long address can wrap between characters.
    // It goes between characters, not at the ends: three characters get two of them, and an empty
    // string stays empty.
    const QString zwsp(QChar(0x200B));
    QCOMPARE(DrawerAccountSettingsPage::withCharacterBreakOpportunities(u"a@b"_s),
             u"a"_s + zwsp + u"@"_s + zwsp + u"b"_s);
    QCOMPARE(DrawerAccountSettingsPage::withCharacterBreakOpportunities(QString()), QString());
    // A character made of several code units stays whole.
    const QString flag = u"e\u0301x"_s;
    QCOMPARE(DrawerAccountSettingsPage::withCharacterBreakOpportunities(flag),
             u"e\u0301"_s + zwsp + u"x"_s);
}

void TestDrawerAccountSettingsPage::avatarInitial_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("initial");
    QTest::newRow("upper-cased") << u"ada"_s << u"A"_s;
    QTest::newRow("trimmed") << u"  grace"_s << u"G"_s;
    QTest::newRow("empty shows the person icon") << QString() << QString();
    // The initial is a whole visible character, not one code unit: "e" and its combining accent
    // are upper-cased and kept together.
    QTest::newRow("combining mark stays") << u"e\u0301va"_s << u"E\u0301"_s;
}

void TestDrawerAccountSettingsPage::avatarInitial()
{
    QFETCH(QString, label);
    QFETCH(QString, initial);
    DrawerAccountAvatar avatar(88);
    // The empty second argument means there is no photo, so the initial is what the avatar has to
    // show.
    avatar.setContent(label, QString());
    QCOMPARE(avatar.initial(), initial);
    QVERIFY(!avatar.showsPhoto());
}

// The limit itself is allowed: 2 x 1024 x 1024 = 2,097,152 bytes pass and 2,097,153 do not. An
// empty message in a row means that the upload is expected to succeed, and uploadedType is then
// the type that must be sent.
void TestDrawerAccountSettingsPage::avatarRules_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("uploadedType");
    QTest::newRow("exactly 2 MiB")
        << u"me.png"_s << qint64(2'097'152) << QString() << u"image/png"_s;
    QTest::newRow("one byte more")
        << u"me.png"_s << qint64(2'097'153) << u"The image must be 2 MB or smaller."_s << QString();
    // An empty file has an accepted name and is under the limit, yet it is stopped before any
    // request and gets the general failure text.
    QTest::newRow("empty file") << u"me.jpg"_s << qint64(0)
                                << u"Could not update your profile photo."_s << QString();
    QTest::newRow("not an image type")
        << u"me.heic"_s << qint64(10) << u"Choose a JPG, PNG, WebP, or GIF image."_s << QString();
    QTest::newRow("upper-case name")
        << u"AVATAR.JPG"_s << qint64(10) << QString() << u"image/jpeg"_s;
}

void TestDrawerAccountSettingsPage::avatarRules()
{
    QFETCH(QString, fileName);
    QFETCH(qint64, size);
    QFETCH(QString, message);
    QFETCH(QString, uploadedType);
    Fixture fixture;
    fixture.picker.file = fixture.writeFile(fileName, size);
    // Calls the page's coroutine directly and runs it to its end, so the checks after it see the
    // final state without polling.
    awaitTask(fixture.page->pickAndUploadAvatar());
    QVERIFY(!fixture.page->isUploading());
    if (message.isEmpty()) {
        QCOMPARE(fixture.uploads(), 1);
        const RecordedRequest request =
            fixture.session.service.requests("POST", "/api/account/avatar").last();
        // The upload is a single form part named "file". Name, type and size are compared with
        // what was written, which shows that the file is sent whole and under its own name.
        QCOMPARE(request.formParts.size(), 1);
        QCOMPARE(request.formParts.first().name, u"file"_s);
        QCOMPARE(request.formParts.first().fileName, fileName);
        QCOMPARE(QString::fromLatin1(request.formParts.first().contentType), uploadedType);
        QCOMPARE(request.formParts.first().content.size(), size);
        QVERIFY(!fixture.page->errorMessage());
        QVERIFY(fixture.page->errorLabel()->isHidden());
        // The address comes from the canned answer, so the controller must have taken the new
        // photo over into its user.
        QCOMPARE(fixture.session.controller->user()->avatarUrl, u"https://cdn.invalid/a.png"_s);
        QVERIFY(AppToast::current());
        AppToast::hide();
    } else {
        // A refused file must cost no request; the message alone tells the user why.
        QCOMPARE(fixture.uploads(), 0);
        QCOMPARE(fixture.page->errorMessage(), message);
        QVERIFY(fixture.page->errorLabel()->isVisible());
        QCOMPARE(fixture.page->errorLabel()->text(), message);
    }
}

void TestDrawerAccountSettingsPage::avatarErrorInTheErrorColour_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("light, English") << false << false;
    QTest::newRow("dark, English") << true << false;
    QTest::newRow("light, Chinese") << false << true;
    QTest::newRow("dark, Chinese") << true << true;
}

// Drawn under the application's style sheet, the message is in the error colour.
void TestDrawerAccountSettingsPage::avatarErrorInTheErrorColour()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    const VantleAppTheme theme =
        VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light);
    // The theme goes on the whole application, since a style sheet set there can override a colour
    // that the label sets for itself.
    theme.applyTo(*qApp);
    Fixture fixture;
    fixture.setDark(dark);
    fixture.setChinese(chinese);
    // One byte over the limit is the quickest way to a visible error, as no request is involved.
    fixture.picker.file = fixture.writeFile(u"me.png"_s, 2'097'153);
    awaitTask(fixture.page->pickAndUploadAvatar());
    QLabel *label = fixture.page->errorLabel();
    QTRY_VERIFY(label->isVisible());
    QCOMPARE(label->text(),
             chinese ? u"图片不能超过 2 MB。"_s : u"The image must be 2 MB or smaller."_s);
    QTest::qWait(20);
    const QImage shot = label->grab().toImage();
    QDir().mkpath(u"/tmp/fix2-shots"_s);
    fixture.stringsScope.grab().save(u"/tmp/fix2-shots/account-avatar-error-%1-%2.png"_s.arg(
        dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s));
    const QColor error = theme.colors.danger;
    int errorPixels = 0;
    int textPixels = 0;
    const QColor primary = theme.colors.textPrimary;
    // Two colours count as the same when their three channel differences add up to less than 40:
    // differences of 10, 10 and 5 make 25 and match. The tolerance is needed because smoothed
    // letter edges blend into the background.
    const auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) <
               40;
    };
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            // The result of near() is a bool and adds 1 for a match, 0 otherwise.
            errorPixels += near(pixel, error);
            textPixels += near(pixel, primary);
        }
    }
    // The light theme is put back before the pixel checks, because a failing QVERIFY2 returns at
    // once and would leave a dark theme to the next test.
    VantleAppTheme::standard(VantleBrightness::Light).applyTo(*qApp);
    QVERIFY2(errorPixels > 10, qPrintable(u"%1 error, %2 text"_s.arg(errorPixels).arg(textPixels)));
    // Some error-coloured pixels are not enough: if those near the ordinary text colour were as
    // many, the message would not really be drawn in the error colour.
    QVERIFY2(textPixels < errorPixels,
             qPrintable(u"%1 error, %2 text"_s.arg(errorPixels).arg(textPixels)));
}

// Closing the picker is not a failure, so there is no message and no request. The count of 1 makes
// sure the picker was really asked.
void TestDrawerAccountSettingsPage::cancelledPickerShowsNothing()
{
    Fixture fixture;
    fixture.picker.file = std::nullopt;
    awaitTask(fixture.page->pickAndUploadAvatar());
    QCOMPARE(fixture.picker.asked, 1);
    QVERIFY(!fixture.page->isUploading());
    QVERIFY(!fixture.page->errorMessage());
    QCOMPARE(fixture.uploads(), 0);
}

void TestDrawerAccountSettingsPage::tapWhileUploadingDoesNothing()
{
    Fixture fixture;
    fixture.picker.file = fixture.writeFile(u"me.png"_s, 100);
    // Holding the picker keeps the first upload unfinished, so the second tap falls in the middle
    // of it. The page already counts as uploading while the picker is open.
    fixture.picker.held = true;
    EditableAccountAvatar *button = fixture.page->avatarButton();
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(fixture.page->isUploading());
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->accessibleName(), u"Uploading…"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    // The disabled button ignores the second click, so the method is also called directly to reach
    // its own check. It has to finish at once: if it asked the held picker again, the wait would
    // not end.
    QCoro::Task<> again = fixture.page->pickAndUploadAvatar();
    awaitTask(std::move(again));
    QCOMPARE(fixture.picker.asked, 1);
    fixture.picker.let();
    QTRY_VERIFY(!fixture.page->isUploading());
    // One upload for all three attempts. The button then gets back its normal name and can be used
    // again.
    QTRY_COMPARE(fixture.uploads(), 1);
    QCOMPARE(button->accessibleName(), u"Change photo"_s);
    QVERIFY(button->isEnabled());
    AppToast::hide();
}

void TestDrawerAccountSettingsPage::identityRowShowsTheEmail()
{
    Fixture fixture;
    SettingsActionRow *identity = fixture.page->identityRow();
    QCOMPARE(identity->title(), u"Ada"_s);
    // The visible address has break characters between its letters, while the accessible
    // description keeps the plain address for screen readers.
    QCOMPARE(identity->subtitle(),
             DrawerAccountSettingsPage::withCharacterBreakOpportunities(SessionFixture::kEmail));
    QCOMPARE(identity->accessibleDescription(), SessionFixture::kEmail);
    QCOMPARE(fixture.page->deleteAccountRow()->title(), u"Delete account"_s);
    QCOMPARE(fixture.page->deleteAccountRow()->subtitle(),
             u"Permanently delete the account and its associated personal data"_s);
    // The language changes under a page that is already shown, so its rows and title have to be
    // reworded in place.
    fixture.setChinese(true);
    QCOMPARE(fixture.page->termsRow()->title(), u"用户协议"_s);
    QCOMPARE(fixture.page->privacyRow()->title(), u"隐私政策"_s);
    QCOMPARE(fixture.page->appBar()->title(), u"账户"_s);
}

void TestDrawerAccountSettingsPage::deleteAccountWithoutBuilderAnswersTrue()
{
    // Uses the plain harness instead of Fixture because the task returned by push() is needed: it
    // holds the answer with which the page closes. Having been given no way to build a deletion
    // page, this page closes itself and answers true, which leaves the caller to go on.
    SettingsHarness harness(700);
    harness.signIn(Json::array({SessionFixture::membership(u"org-1"_s, u"personal"_s)}));
    auto *page =
        new DrawerAccountSettingsPage(*harness.session.controller, {}, {}, {}, harness.content);
    QCoro::Task<AppNavigator::Result> pushed = harness.content->push(AppRoute::page(page));
    QCoreApplication::processEvents();
    QTest::mouseClick(page->deleteAccountRow(), Qt::LeftButton);
    const AppNavigator::Result answer = awaitTask(std::move(pushed));
    QVERIFY(answer && answer->toBool());
    QCOMPARE(harness.content->depth(), 1);
}

void TestDrawerAccountSettingsPage::legalRowsOpenTheirPages()
{
    Fixture fixture;
    QStringList opened;
    auto *page = new DrawerAccountSettingsPage(
        *fixture.session.controller,
        {},
        {},
        [&opened](AuthSessionController &, const QString &key) -> QWidget * {
            opened << key;
            return new QLabel(key);
        },
        fixture.content);
    fixture.content->push(AppRoute::page(page));
    QCoreApplication::processEvents();
    QTest::mouseClick(page->termsRow(), Qt::LeftButton);
    // The first page, the fixture's own page, the page of this test and the opened document make
    // four.
    QCOMPARE(fixture.content->depth(), 4);
    fixture.content->pop();
    QTest::mouseClick(page->privacyRow(), Qt::LeftButton);
    QCOMPARE(opened, (QStringList{u"terms"_s, u"privacy"_s}));

    // Without a document page: the placeholder.
    fixture.content->popUntil([page](const AppRoute &route) { return route.widget == page; });
    // Removes this test's page and uncovers the one from the fixture, which was built without a
    // document builder.
    fixture.content->pop();
    QCoreApplication::processEvents();
    QTest::mouseClick(fixture.page->termsRow(), Qt::LeftButton);
    QVERIFY(qobject_cast<UnavailableAreaPage *>(fixture.content->currentRoute()->widget.data()));
}

QTEST_MAIN(TestDrawerAccountSettingsPage)
#include "tst_drawer_account_settings_page.moc"
