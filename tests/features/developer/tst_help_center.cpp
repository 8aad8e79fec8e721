/*
 * Drives the help centre and the pages reached from it, using a fake service that plays the
 * support desk. The fixture signs in, puts the centre into a navigator and gives it a fake video
 * player that writes to a shared log. Tests press buttons found by object name and then look at
 * the visible widgets, the depth of the navigator and the requests sent. Article matching is
 * tested apart from the pages, on one article built from JSON.
 */
#include "features/developer/support/help_article_page.h"
#include "features/developer/support/help_center_page.h"
#include "features/developer/support/help_center_page_state.h"
#include "features/developer/support/help_video_page.h"
#include "features/developer/support/help_video_page_state.h"
#include "features/developer/support/new_support_ticket_page.h"
#include "features/developer/support/support_scope.h"
#include "features/developer/support/support_service.h"

#include "core/auth/auth_session_controller.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_menu.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"

#include "fake_help_video_player.h"
#include "support/button_drive.h"
#include "support/dev_service/support.h"
#include "support/dev_service_fixtures.h"
#include "support/session_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The words are spread over title, summary, prerequisites and one step, so each row of the search
// table can aim at a particular field. The two spaces in the summary are deliberate input too.
HelpArticle article(const char *category)
{
    return HelpArticle::fromJson(
        Json{{"slug", "s"},
             {"category", category},
             {"title", "Verification Email"},
             {"summary", "Check  the spam folder"},
             {"prerequisites", "A mailbox"},
             {"steps", Json::array({Json{{"text", "Press Resend now"}}})}});
}

// The help centre in a window of the application's language, over the development service's
// support desk.
struct HelpFixture
{
    explicit HelpFixture(const AppStrings &strings) : window(strings)
    {
        registerSupportDevService(session.service, DevServiceFixtures());
        session.signIn();
        // Built on the session's client, so it is made here, after the session is signed in, and
        // not in the member list.
        support = std::make_unique<SupportService>(*session.client, session.config);
        auto *theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
        window.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        // The context carries plain pointers to the service and the session; the fixture keeps
        // ownership of both.
        SupportContext context;
        context.service = support.get();
        context.session = session.controller.get();
        // The lambda holds its own share of the log. Each call makes a new player that writes to
        // it, and the test can read the log after the player is gone.
        context.videoPlayer = [log = videos]() -> std::unique_ptr<HelpVideoPlayer> {
            return std::make_unique<FakeHelpVideoPlayer>(log);
        };
        page = new HelpCenterPage(context, [this] { ++documentation; });
        navigator->push(AppRoute::page(page));
        window.resize(900, 1600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Returns the first visible widget of that name, or null. Pages below the current one may
    // still hold widgets of the same name, so a plain findChild() could return a hidden one.
    // Waiting on the result therefore waits for the widget to be shown.
    template <typename T> T *find(const QString &name) const
    {
        const QList<T *> found = window.findChildren<T *>(name);
        for (T *widget : found) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // The prefix "help-article-" is 13 characters long, so help-article-missing-credits gives
    // missing-credits. The contact button of the article page starts with the same prefix, so call
    // this while the centre is the page shown.
    QStringList shownArticles() const
    {
        QStringList slugs;
        for (QAbstractButton *card : window.findChildren<QAbstractButton *>()) {
            if (card->isVisible() && card->objectName().startsWith(u"help-article-"_s))
                slugs.append(card->objectName().mid(13));
        }
        return slugs;
    }

    // Lists the locale of each request to the path so far, oldest first. Comparing the whole list
    // also shows that no extra request was made.
    QStringList locales(const char *path) const
    {
        QStringList sent;
        for (const RecordedRequest &request : session.service.requests("GET", path))
            sent.append(request.queryValue(u"locale"));
        return sent;
    }

    // The window is declared after the session and the support service, so it is destroyed before
    // them, together with the pages that point to them.
    SessionFixture session;
    std::unique_ptr<SupportService> support;
    AppStringsScope window;
    AppNavigator *navigator = nullptr;
    HelpCenterPage *page = nullptr;
    int documentation = 0;
    std::shared_ptr<FakeHelpVideoLog> videos = std::make_shared<FakeHelpVideoLog>();
};

// Picks an option with the mouse as a user would; rows count from zero.
void chooseOption(ModalSelectField *field, int row)
{
    QTest::mouseClick(field, Qt::LeftButton);
    QCoreApplication::processEvents();
    ModalSelectMenu *menu = field->menu();
    QVERIFY(menu);
    QListView *list = menu->optionList();
    // The row has no valid rectangle until the list has been laid out, and a click aimed before
    // that would miss.
    QTRY_VERIFY(list->visualRect(list->model()->index(row, 0)).isValid());
    // The rectangle is in the coordinates of the viewport, so the click goes there and not to the
    // list itself.
    QTest::mouseClick(list->viewport(),
                      Qt::LeftButton,
                      {},
                      list->visualRect(list->model()->index(row, 0)).center());
    QTRY_VERIFY(!field->isMenuOpen());
}

} // namespace

class TestHelpCenter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void articleSearch_data();
    void articleSearch();
    void opensInTheApplicationsLanguageThenTheChosenOne();
    void searchQuickSearchesAndCategories();
    void articleAndItsWayToSupport();
    void documentationAndTickets();
    void guidesOpenTheirVideoInTheChosenLanguage_data();
    void guidesOpenTheirVideoInTheChosenLanguage();
};

// Each word of the search must occur somewhere in the article, in any field, whatever its case. An
// empty search matches, and a category that is set must be the article's own.
void TestHelpCenter::articleSearch_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("matches");
    QTest::newRow("empty search, any category") << QString() << QString() << true;
    QTest::newRow("empty search, its category") << QString() << u"account"_s << true;
    QTest::newRow("another category") << u"email"_s << u"billing"_s << false;
    QTest::newRow("mixed case") << u"VERIFICATION"_s << QString() << true;
    QTest::newRow("several spaces") << u"  spam \t  folder "_s << QString() << true;
    QTest::newRow("in a step") << u"resend"_s << QString() << true;
    QTest::newRow("in the prerequisites") << u"mailbox"_s << QString() << true;
    QTest::newRow("one of two words") << u"spam invoice"_s << QString() << false;
    // "email" is in the title and "check" in the summary: the words need not share a field.
    QTest::newRow("across two fields") << u"email check"_s << QString() << true;
    // Four letters from the middle of "Verification": a match need not start at a word.
    QTest::newRow("a piece inside a word") << u"erif"_s << QString() << true;
    // An ideographic space separates the words as well.
    QTest::newRow("unicode space") << u"spam\u3000folder"_s << QString() << true;
}

void TestHelpCenter::articleSearch()
{
    QFETCH(QString, search);
    QFETCH(QString, category);
    QFETCH(bool, matches);
    QCOMPARE(article("account").matches(search, category), matches);
}

void TestHelpCenter::opensInTheApplicationsLanguageThenTheChosenOne()
{
    HelpFixture f(AppStrings::chinese());
    QTRY_COMPARE(f.locales("/api/public/help/articles"), QStringList{u"zh"_s});
    QCOMPARE(f.locales("/api/public/help/guides"), QStringList{u"zh"_s});
    QCOMPARE(f.page->findChild<PageAppBar *>()->title(), u"\u5e2e\u52a9\u4e2d\u5fc3"_s);
    QTRY_VERIFY(f.find<QAbstractButton>(u"help-article-verify-email"_s));

    // Row 1 is English. Choosing it must load the articles and the guides once more each and turn
    // the page's own texts to English, although the window stays Chinese.
    chooseOption(f.find<ModalSelectField>(u"help-language"_s), 1);
    QTRY_COMPARE(f.locales("/api/public/help/articles"), (QStringList{u"zh"_s, u"en"_s}));
    QTRY_COMPARE(f.locales("/api/public/help/guides"), (QStringList{u"zh"_s, u"en"_s}));
    QCOMPARE(f.page->findChild<PageAppBar *>()->title(), u"Help center"_s);
    QTRY_VERIFY(f.find<QAbstractButton>(u"help-quick-search-1"_s));
    QCOMPARE(f.find<QAbstractButton>(u"help-quick-search-1"_s)->text(), u"Verification email"_s);
    // Finds the card again at each try, since a reload may replace it, and gives an empty name
    // while there is none so that the wait goes on.
    const auto title = [&f] {
        const QAbstractButton *card = f.find<QAbstractButton>(u"help-article-verify-email"_s);
        return card ? card->accessibleName() : QString();
    };
    QTRY_COMPARE(title(), u"The verification email did not arrive"_s);
}

void TestHelpCenter::searchQuickSearchesAndCategories()
{
    HelpFixture f(AppStrings::english());
    // The support desk has four articles in all, two of them on billing.
    QTRY_COMPARE(f.shownArticles().size(), 4);

    auto *billing = f.find<QAbstractButton>(u"help-category-billing"_s);
    QVERIFY(ButtonDrive::drive(billing, u"toggle action"_s));
    QTRY_COMPARE(f.page->state().category(), u"billing"_s);
    QTRY_COMPARE(f.shownArticles().size(), 2);

    auto *search = f.find<QLineEdit>(u"help-search"_s);
    search->setText(u"zebra"_s);
    QTRY_VERIFY(f.find<QLabel>(u"help-articles-empty"_s));
    QVERIFY(ButtonDrive::drive(f.find<QAbstractButton>(u"help-search-clear"_s), u"press action"_s));
    QTRY_COMPARE(search->text(), QString());
    // Clearing the search leaves the category as it was, so the two billing articles return and
    // not all four.
    QTRY_COMPARE(f.shownArticles().size(), 2);

    // A quick search fills the field and shows every category again.
    QVERIFY(
        ButtonDrive::drive(f.find<QAbstractButton>(u"help-quick-search-2"_s), u"press action"_s));
    QTRY_COMPARE(search->text(), u"Missing credits"_s);
    QCOMPARE(f.page->state().category(), QString());
    QTRY_VERIFY(f.find<QAbstractButton>(u"help-category-all"_s)->isChecked());
    QTRY_COMPARE(f.shownArticles(), QStringList{u"missing-credits"_s});
}

void TestHelpCenter::articleAndItsWayToSupport()
{
    HelpFixture f(AppStrings::english());
    QTRY_VERIFY(f.find<QAbstractButton>(u"help-article-verify-email"_s));
    QVERIFY(ButtonDrive::drive(f.find<QAbstractButton>(u"help-article-verify-email"_s),
                               u"press action"_s));
    QTRY_VERIFY(f.find<HelpArticlePage>(u"help-article-page"_s));
    QVERIFY(f.find<QLabel>(u"help-article-updated"_s)->text().startsWith(u"Updated "_s));
    QVERIFY(f.find<QWidget>(u"help-article-step-3"_s));

    QVERIFY(
        ButtonDrive::drive(f.find<QAbstractButton>(u"help-article-contact"_s), u"press action"_s));
    QTRY_VERIFY(f.find<NewSupportTicketPage>(u"support-new-ticket-page"_s));
    // The centre, the article and the new ticket lie on top of one another, so going back leads
    // through the article.
    QCOMPARE(f.navigator->depth(), 3);
}

void TestHelpCenter::documentationAndTickets()
{
    HelpFixture f(AppStrings::english());
    QVERIFY(
        ButtonDrive::drive(f.find<QAbstractButton>(u"help-documentation"_s), u"press action"_s));
    QTRY_COMPARE(f.documentation, 1);
    QVERIFY(ButtonDrive::drive(f.find<QAbstractButton>(u"help-tickets"_s), u"press action"_s));
    QTRY_VERIFY(f.find<QAbstractButton>(u"support-ticket-T-0001"_s));
    // Just the centre and the tickets are on the stack: the documentation button ran its action
    // without pushing a page here.
    QCOMPARE(f.navigator->depth(), 2);
}

void TestHelpCenter::guidesOpenTheirVideoInTheChosenLanguage_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("variantLabel");
    QTest::newRow("en") << false << u"Registration type"_s;
    QTest::newRow("zh") << true << u"\u6ce8\u518c\u7c7b\u578b"_s;
}

void TestHelpCenter::guidesOpenTheirVideoInTheChosenLanguage()
{
    QFETCH(bool, chinese);
    QFETCH(QString, variantLabel);
    HelpFixture f(chinese ? AppStrings::chinese() : AppStrings::english());
    QTRY_VERIFY(f.find<QAbstractButton>(u"help-video-sign-up"_s));
    QVERIFY(
        ButtonDrive::drive(f.find<QAbstractButton>(u"help-video-sign-up"_s), u"press action"_s));
    QTRY_VERIFY(f.find<HelpVideoPage>(u"help-video-page"_s));
    // The route holds a scope with the video page inside it, so the page is looked up by name and
    // not taken from the route.
    QVERIFY(qobject_cast<SupportScope *>(f.navigator->currentRoute()->widget));
    HelpVideoPage *video = f.find<HelpVideoPage>(u"help-video-page"_s);
    QCOMPARE(video->state().languageCode(), chinese ? u"zh"_s : u"en"_s);
    QCOMPARE(video->state().guide().id, u"sign-up"_s);
    QCOMPARE(video->findChild<ModalSelectField *>(u"help-video-variant"_s)->label(), variantLabel);
    // Opening the page must make exactly one player.
    QTRY_COMPARE(f.videos->players.size(), 1);
    // Both rows expect the same video: the language changes the labels and the page's language
    // code, not the file.
    QCOMPARE(f.videos->players.first().url.path(), u"/help/videos/sign-up-personal.mp4"_s);

    // Back in the centre, nothing loads again.
    const qsizetype loads = f.session.service.requests("GET", "/api/public/help/guides").size();
    f.navigator->pop();
    QTRY_VERIFY(f.find<HelpCenterPage>(u"help-center-page"_s));
    // The log outlives the page, so it can still tell that the player was released when the page
    // was left.
    QTRY_VERIFY(f.videos->players.first().released);
    QCOMPARE(f.session.service.requests("GET", "/api/public/help/guides").size(), loads);
}

QTEST_MAIN(TestHelpCenter)
#include "tst_help_center.moc"
