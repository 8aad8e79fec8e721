/*
 * Checks the marketplace screen in three layers: pure rules driven by data rows, the page state
 * over a fake service, and the whole page in a window. State tests set the catalogue answer, sign
 * in and make a state, which loads by itself; they then ask catalogView what would be shown. Page
 * tests set up the service and the device before opening the harness, since the first load starts
 * from there. Answers arrive through the event loop, so results are awaited with QTRY checks,
 * while effects that must be immediate use plain ones.
 */
#include "desktop_apps_fixture.h"
#include "marketplace_page_harness.h"

#include "features/marketplace/catalog/marketplace_service.h"
#include "features/marketplace/controls/marketplace_filter_chip.h"
#include "features/marketplace/desktop/panel/desktop_app_card.h"
#include "features/marketplace/lineup/marketplace_lineup_artwork.h"
#include "features/marketplace/lineup/marketplace_lineup_grid.h"
#include "features/marketplace/page/marketplace_app_card.h"
#include "features/marketplace/page/marketplace_artwork_rules.h"
#include "features/marketplace/page/marketplace_card_presentation.h"
#include "features/marketplace/page/marketplace_filters.h"
#include "features/marketplace/page/marketplace_page.h"
#include "features/marketplace/page/marketplace_page_keys.h"
#include "features/marketplace/page/marketplace_page_state.h"

#include "core/api/api_request_exception.h"
#include "core/app_lifecycle.h"
#include "core/auth/auth_session_controller.h"
#include "core/images/image_file_cache.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/navigation/app_navigator.h"
#include "platform/reduced_motion.h"

#include "support/await_task.h"
#include "support/button_drive.h"
#include "support/dev_service/marketplace.h"
#include "support/dev_service_fixtures.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace MarketplaceCardPresentation;

// QTest stores data columns as meta types, so these two need declaring before addColumn and QFETCH
// can use them. The macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(MarketplaceFilter)

namespace {

// Builds an app with the slug "x", letting a test spell out just the fields it is about.
MarketplaceApp appOf(Json extra)
{
    return MarketplaceApp::fromJson(appJson(u"x"_s, std::move(extra)));
}

// Builds the desktop panel's record without running the panel. The pairs give id and installed
// flag, and their order is the order of the entries, which tests rely on when they compare
// indexes.
DesktopAppsPanelRecord recordOf(const QList<std::pair<QString, bool>> &apps)
{
    DesktopAppsPanelRecord record;
    for (const auto &[id, installed] : apps) {
        // The name is built as "Desktop " plus the id, so the entry "two" can be found by the
        // query "desktop two".
        const Json json{{"id", id},
                        {"name", (u"Desktop "_s + id)},
                        {"summary", "Native."},
                        {"description", "A native app."},
                        {"publisher", "Demo Labs"},
                        {"packages", Json::array()}};
        record.entries.append({DesktopCatalogApp::fromJson(json), {}, installed});
    }
    return record;
}

} // namespace

// The marketplace screen: artwork rules, card presentation, the page state against the fake
// service, and the whole page with the desktop apps panel over the fake host.
class TstMarketplacePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resolveAsset_data();
    void resolveAsset();
    void assetHeaders_data();
    void assetHeaders();
    void artworkPreset_data();
    void artworkPreset();
    void setupFee_data();
    void setupFee();
    void cardPresentation_data();
    void cardPresentation();
    void menuEntries();
    void paging_data();
    void paging();
    void shrinkingCatalogueShowsTheLastPage();
    void resets();
    void tabs_data();
    void tabs();
    void desktopEntriesAndSearch();
    void errorsShowWhereTheyBelong();
    void desktopAppsOnADeviceTheCatalogueDoesNotServe_data();
    void desktopAppsOnADeviceTheCatalogueDoesNotServe();
    void organisationSwitchDropsTheLoad();
    void foregroundReturnReloads();
    void pullDuringALoadSendsNoSecondRequest();
    void signedOutThenIn();
    void assetRequestHeaders();
    void wholePage();
    void detailsOpenEveryWay_data();
    void detailsOpenEveryWay();
    void screenshots_data();
    void screenshots();
};

// The base has a port and a path ending in a slash. A reference starting with "/" replaces the
// whole path and keeps port 8443, while a bare name lands under /v1/. An empty expected string
// stands for a refused reference.
void TstMarketplacePage::resolveAsset_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absolute path")
        << u"/assets/logo.png"_s << u"https://api.example.test:8443/assets/logo.png"_s;
    QTest::newRow("bare name") << u"logo.png"_s << u"https://api.example.test:8443/v1/logo.png"_s;
    QTest::newRow("other host") << u"https://cdn.example.test/a.png"_s
                                << u"https://cdn.example.test/a.png"_s;
    QTest::newRow("http") << u"http://cdn.example.test/a.png"_s
                          << u"http://cdn.example.test/a.png"_s;
    // Only http and https get through. A file or data reference in a catalogue answer must not
    // make the client read a local file or inline content.
    QTest::newRow("file refused") << u"file:///dev/zero"_s << QString();
    QTest::newRow("data refused") << u"data:image/png;base64,AAAA"_s << QString();
    QTest::newRow("ftp refused") << u"ftp://example.test/a.png"_s << QString();
    // The bracket opens an IPv6 address and is never closed, so QUrl cannot parse the reference.
    QTest::newRow("unparseable") << u"http://[broken"_s << QString();
}

void TstMarketplacePage::resolveAsset()
{
    QFETCH(QString, reference);
    QFETCH(QString, expected);
    const QUrl base(u"https://api.example.test:8443/v1/"_s);
    const std::optional<QUrl> resolved = MarketplaceArtworkRules::resolveAsset(reference, base);
    QCOMPARE(resolved ? resolved->toString() : QString(), expected);
    // An app without any reference gives no URL, whatever the base is.
    QVERIFY(!MarketplaceArtworkRules::resolveAsset(std::nullopt, base));
}

// The session's headers go with an image request only when scheme, host and port all match the
// API's, so the bearer token does not reach another origin.
void TstMarketplacePage::assetHeaders_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("sent");
    QTest::newRow("same origin") << u"https://api.example.test"_s
                                 << u"https://api.example.test/a.png"_s << true;
    // Scheme and host are compared without regard to case.
    QTest::newRow("letter case") << u"https://API.example.test"_s
                                 << u"HTTPS://api.EXAMPLE.test/a.png"_s << true;
    // A missing port counts as the default of the scheme, so https without a port and https with
    // :443 are one origin.
    QTest::newRow("default port written")
        << u"https://api.example.test"_s << u"https://api.example.test:443/a.png"_s << true;
    QTest::newRow("other port") << u"https://api.example.test"_s
                                << u"https://api.example.test:8443/a.png"_s << false;
    QTest::newRow("other scheme") << u"https://api.example.test"_s
                                  << u"http://api.example.test/a.png"_s << false;
    QTest::newRow("other host") << u"https://api.example.test"_s
                                << u"https://cdn.example.test/a.png"_s << false;
}

void TstMarketplacePage::assetHeaders()
{
    QFETCH(QString, base);
    QFETCH(QString, image);
    QFETCH(bool, sent);
    HttpHeaders headers;
    headers.set(u"authorization"_s, u"Bearer t"_s);
    const HttpHeaders result =
        MarketplaceArtworkRules::assetHeaders(QUrl(image), QUrl(base), headers);
    QCOMPARE(result.value(u"authorization"_s).has_value(), sent);
}

// Keywords in the app's texts choose an icon and a colour together, and metadata presets can then
// replace either one alone. Without a match the result is sparkles on #2563eb.
void TstMarketplacePage::artworkPreset_data()
{
    QTest::addColumn<Json>("app");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("colour");
    // Both words are keywords, so the order of the rules decides: "slide" is tried before "data".
    QTest::newRow("slide before data")
        << Json{{"display_name", "Slide data"}} << u"presentation"_s << u"#2563eb"_s;
    // Keywords match inside words: "academy" contains "cad" and so gets the box icon.
    QTest::newRow("academy holds cad") << Json{{"slug", "academy"}} << u"box"_s << u"#0891b2"_s;
    QTest::newRow("Models matches model")
        << Json{{"category", "Models"}} << u"box"_s << u"#0891b2"_s;
    QTest::newRow("nothing") << Json{{"slug", "plain"}} << u"sparkles"_s << u"#2563eb"_s;
    QTest::newRow("video") << Json{{"slug", "film"}} << u"clapperboard"_s << u"#e0523f"_s;
    // The preset changes the icon only; the colour stays the default one. The slate row below
    // shows the reverse, a new colour with the keyword's icon.
    QTest::newRow("icon preset bot")
        << Json{{"metadata", {{"icon_preset", "bot"}}}} << u"bot"_s << u"#2563eb"_s;
    // Preset names are matched exactly, unlike keywords. "Bot" is ignored and the slug "film"
    // decides, giving the clapperboard.
    QTest::newRow("icon preset in capitals")
        << Json{{"slug", "film"}, {"metadata", {{"icon_preset", "Bot"}}}} << u"clapperboard"_s
        << u"#e0523f"_s;
    // A value of the wrong type is treated like a missing preset rather than failing the whole
    // app.
    QTest::newRow("icon preset a number")
        << Json{{"metadata", {{"icon_preset", 3}}}} << u"sparkles"_s << u"#2563eb"_s;
    QTest::newRow("slate") << Json{{"slug", "film"}, {"metadata", {{"card_color_preset", "slate"}}}}
                           << u"clapperboard"_s << u"#737373"_s;
    QTest::newRow("Slate keeps the keyword colour")
        << Json{{"slug", "film"}, {"metadata", {{"card_color_preset", "Slate"}}}}
        << u"clapperboard"_s << u"#e0523f"_s;
}

void TstMarketplacePage::artworkPreset()
{
    QFETCH(Json, app);
    QFETCH(QString, icon);
    QFETCH(QString, colour);
    // The three text fields are blanked first, so that a default from appJson cannot hit a
    // keyword. The row's own fields are laid over them afterwards; in the other order they would
    // be wiped.
    Json json = appJson(u"x"_s, Json{{"slug", ""}, {"display_name", ""}, {"category", ""}});
    json.update(app);
    const MarketplaceArtworkRules::Preset preset =
        MarketplaceArtworkRules::artworkPreset(MarketplaceApp::fromJson(json));
    QCOMPARE(preset.icon, icon);
    QCOMPARE(preset.color.name(), colour);
}

// A fee may arrive as a number or as numeric text. Zero, negative, absent and unreadable values
// all mean that there is no fee to show, and so does reinstall_free, even beside a price of 150.
void TstMarketplacePage::setupFee_data()
{
    QTest::addColumn<Json>("privateApp");
    QTest::addColumn<double>("fee");
    QTest::newRow("150") << Json{{"status", "ready"}, {"activation_price_credits", 150}} << 150.0;
    QTest::newRow("12.5") << Json{{"activation_price_credits", 12.5}} << 12.5;
    QTest::newRow("numeric text") << Json{{"activation_price_credits", "40"}} << 40.0;
    QTest::newRow("zero") << Json{{"activation_price_credits", 0}} << 0.0;
    QTest::newRow("negative") << Json{{"activation_price_credits", -5}} << 0.0;
    QTest::newRow("absent") << Json::object() << 0.0;
    QTest::newRow("not a number") << Json{{"activation_price_credits", "lots"}} << 0.0;
    QTest::newRow("reinstall free")
        << Json{{"activation_price_credits", 150}, {"reinstall_free", true}} << 0.0;
}

void TstMarketplacePage::setupFee()
{
    QFETCH(Json, privateApp);
    QFETCH(double, fee);
    const std::optional<double> found =
        MarketplaceArtworkRules::setupFeeCredits(appOf(Json{{"private_app", privateApp}}));
    // No fee and a fee of zero compare alike here, so the rows with 0.0 do not depend on which of
    // the two is returned.
    QCOMPARE(found.value_or(0.0), fee);
    // An app without private_app data has no setup fee at all.
    QVERIFY(!MarketplaceArtworkRules::setupFeeCredits(appOf(Json::object())));
    // Whole amounts are written without decimals, others keep theirs.
    QCOMPARE(AppStrings::english().marketplaceDeploymentPrice(150), u"Setup fee · 150 credits"_s);
    QCOMPARE(AppStrings::english().marketplaceDeploymentPrice(12.5), u"Setup fee · 12.5 credits"_s);
}

// Each row is one app and the four things its card derives from it: status, main button label,
// whether that button is disabled, and the control beside it. The enums travel as int, so they
// need no meta type of their own.
void TstMarketplacePage::cardPresentation_data()
{
    QTest::addColumn<Json>("app");
    QTest::addColumn<bool>("starting");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("label");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<int>("trailingKind");
    const Json shared{{"kind", "app_platform_shared"}, {"spec_id", "s"}};
    // Takes the base by value, so the shared object stays as it is for the rows that use it later.
    auto with = [](Json base, Json extra) {
        base.update(extra);
        return base;
    };
    // The private menu needs an app_spec_id as well as a fitting status: paused with an id gets
    // the menu here, while the ready app without an id further down gets the details button.
    QTest::newRow("paused") << Json{{"private_app", {{"status", "paused"}, {"app_spec_id", "d"}}}}
                            << false << int(Status::paused) << int(PrimaryLabel::resumeApp) << false
                            << int(Trailing::privateMenu);
    // A failed install counts as available again and offers a retry. It gets the details button
    // even though it has an app_spec_id.
    QTest::newRow("failed") << Json{{"private_app", {{"status", "failed"}, {"app_spec_id", "d"}}}}
                            << false << int(Status::available) << int(PrimaryLabel::retryInstall)
                            << false << int(Trailing::details);
    // The access reason changes the label to "coming soon" and disables the button, although
    // can_activate is true.
    QTest::newRow("coming soon") << Json{{"private_app",
                                          {{"status", "not_started"},
                                           {"can_activate", true},
                                           {"access",
                                            {{"installable", false}, {"reason", "coming_soon"}}}}}}
                                 << false << int(Status::available) << int(PrimaryLabel::comingSoon)
                                 << true << int(Trailing::details);
    // Access alone is not enough: with can_activate false the install label stays but the button
    // is disabled. The next row flips just that flag and enables it.
    QTest::newRow("cannot activate")
        << Json{{"private_app",
                 {{"status", "not_started"},
                  {"can_activate", false},
                  {"access", {{"installable", true}}}}}}
        << false << int(Status::available) << int(PrimaryLabel::installApp) << true
        << int(Trailing::details);
    QTest::newRow("installable") << Json{{"private_app",
                                          {{"status", "not_started"},
                                           {"can_activate", true},
                                           {"access", {{"installable", true}}}}}}
                                 << false << int(Status::available) << int(PrimaryLabel::installApp)
                                 << false << int(Trailing::details);
    QTest::newRow("ready without an app blueprint id")
        << Json{{"private_app", {{"status", "ready"}}}} << false << int(Status::running)
        << int(PrimaryLabel::openApp) << false << int(Trailing::details);
    QTest::newRow("provisioning") << Json{{"private_app", {{"status", "provisioning"}}}} << false
                                  << int(Status::activating) << int(PrimaryLabel::activating)
                                  << true << int(Trailing::details);
    // The publisher can open their own shared app without a subscription, where others see
    // "subscribe".
    QTest::newRow("own shared app, not subscribed")
        << with(shared, Json{{"publisher_self", true}}) << false << int(Status::yourApp)
        << int(PrimaryLabel::openApp) << false << int(Trailing::details);
    QTest::newRow("subscribed") << with(shared, Json{{"subscription_status", "active"}}) << false
                                << int(Status::subscribed) << int(PrimaryLabel::openApp) << false
                                << int(Trailing::manage);
    QTest::newRow("shared") << shared << false << int(Status::alwaysOnline)
                            << int(PrimaryLabel::subscribe) << false << int(Trailing::details);
    QTest::newRow("static") << Json::object() << false << int(Status::available)
                            << int(PrimaryLabel::appDetails) << false << int(Trailing::details);
    // Starting is known to the page and not to the catalogue, so it is passed beside the app. It
    // replaces the status "running" and disables the button, while label and menu still follow the
    // app's data.
    QTest::newRow("starting") << Json{{"private_app", {{"status", "ready"}, {"app_spec_id", "d"}}}}
                              << true << int(Status::starting) << int(PrimaryLabel::openApp) << true
                              << int(Trailing::privateMenu);
}

void TstMarketplacePage::cardPresentation()
{
    QFETCH(Json, app);
    QFETCH(bool, starting);
    QFETCH(int, status);
    QFETCH(int, label);
    QFETCH(bool, disabled);
    QFETCH(int, trailingKind);
    const MarketplaceApp made = appOf(app);
    QCOMPARE(int(statusOf(made, starting).status), status);
    QCOMPARE(int(primaryLabel(made)), label);
    QCOMPARE(primaryDisabled(made, false, starting), disabled);
    // The second argument disables the main button whatever the app's state, so it is checked
    // against every row.
    QVERIFY(primaryDisabled(made, true, false));
    QCOMPARE(int(trailing(made, made.isSubscribed())), trailingKind);
}

// The entries depend on the app's status and flags, and their order is the order in the menu. A
// paused app offers resume first, a ready one pause.
void TstMarketplacePage::menuEntries()
{
    const MarketplaceApp paused =
        appOf(Json{{"private_app",
                    {{"status", "paused"}, {"app_spec_id", "d"}, {"auto_pause_enabled", false}}}});
    const QList<MenuEntry> entries = MarketplaceCardPresentation::menuEntries(paused);
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0).action, MenuAction::resume);
    // The second field of an entry carries the current auto-pause setting, here switched off by
    // the app's data.
    QCOMPARE(entries.at(1), (MenuEntry{MenuAction::autoPause, false}));
    QCOMPARE(entries.at(2).action, MenuAction::uninstall);
    const MarketplaceApp ready = appOf(Json{
        {"private_app", {{"status", "ready"}, {"app_spec_id", "d"}, {"update_available", true}}}});
    const QList<MenuEntry> readyEntries = MarketplaceCardPresentation::menuEntries(ready);
    // An available update adds the upgrade entry, which makes four instead of three.
    QCOMPARE(readyEntries.size(), 4);
    QCOMPARE(readyEntries.at(0).action, MenuAction::pause);
    QCOMPARE(readyEntries.at(1).action, MenuAction::upgrade);
    // The app says nothing about auto-pause here, and the entry reads as switched on: a missing
    // setting means enabled.
    QCOMPARE(readyEntries.at(2), (MenuEntry{MenuAction::autoPause, true}));
}

// A page holds 16 cards, counted over marketplace and desktop entries together. 17 cards need two
// pages, an empty catalogue has zero pages rather than one empty page.
void TstMarketplacePage::paging_data()
{
    QTest::addColumn<int>("apps");
    QTest::addColumn<int>("desktop");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("firstPageCards");
    QTest::newRow("none") << 0 << 0 << 0 << 0;
    QTest::newRow("16") << 16 << 0 << 1 << 16;
    QTest::newRow("17") << 17 << 0 << 2 << 16;
    // The first page takes all 15 apps and one desktop entry; the second desktop entry is left for
    // page two.
    QTest::newRow("15 and 2 desktop") << 15 << 2 << 2 << 16;
}

void TstMarketplacePage::paging()
{
    QFETCH(int, apps);
    QFETCH(int, desktop);
    QFETCH(int, pages);
    QFETCH(int, firstPageCards);
    PageFixture fixture;
    fixture.setCatalogue(catalogueOf(apps));
    fixture.session.signIn();
    auto state = fixture.makeState();
    // Making the state starts the load by itself. Waiting for the request first matters, because
    // isLoading() could also be false before the load has begun.
    QTRY_COMPARE(fixture.catalogueRequests(), 1);
    QTRY_VERIFY(!state->isLoading());
    QList<std::pair<QString, bool>> entries;
    for (int i = 0; i < desktop; ++i)
        entries.append({u"d%1"_s.arg(i), false});
    const DesktopAppsPanelRecord record = recordOf(entries);
    // The record is passed by pointer because a page can be without a desktop panel; other tests
    // pass null.
    const MarketplaceCatalogView view = state->catalogView(&record, u"en"_s);
    QCOMPARE(view.pageCount, pages);
    QCOMPARE(view.cards.size(), firstPageCards);
    if (pages > 1) {
        state->changePage(1);
        const MarketplaceCatalogView second = state->catalogView(&record, u"en"_s);
        QCOMPARE(second.cards.size(), apps + desktop - 16);
        // Positions run on across pages, so the first card of the second page has position 16 and
        // not 0.
        QCOMPARE(second.cards.first().position, 16);
        // Marketplace cards first, then the desktop entries.
        QCOMPARE(second.cards.last().desktopIndex.has_value(), desktop > 0);
    }
    // The grid is shown exactly when there is at least one card of either kind.
    QCOMPARE(view.body == MarketplaceCatalogView::Body::grid, apps + desktop > 0);
}

// 40 apps fill pages 0 to 2. With 20 left the last page is 1, which holds 20 - 16 = 4 cards. The
// view limits the page it shows, while the state keeps the chosen page 2, so code that needs the
// visible page must read shownPage.
void TstMarketplacePage::shrinkingCatalogueShowsTheLastPage()
{
    PageFixture fixture;
    fixture.setCatalogue(catalogueOf(40));
    fixture.session.signIn();
    auto state = fixture.makeState();
    QTRY_COMPARE(state->apps().size(), 40);
    state->changePage(2);
    fixture.setCatalogue(catalogueOf(20));
    awaitTask(state->load());
    const MarketplaceCatalogView view = state->catalogView(nullptr, u"en"_s);
    QCOMPARE(view.shownPage, 1);
    QCOMPARE(state->page(), 2);
    QCOMPARE(view.cards.size(), 4);
}

// A new query, a tab choice and an explicit reset each lead back to the first page. The page is
// moved to 2 before each of them.
void TstMarketplacePage::resets()
{
    PageFixture fixture;
    fixture.setCatalogue(catalogueOf(60));
    fixture.session.signIn();
    auto state = fixture.makeState();
    QTRY_COMPARE(state->apps().size(), 60);
    state->changePage(2);
    state->setQuery(u"a1"_s);
    QCOMPARE(state->page(), 0);
    state->changePage(2);
    // No other tab was chosen before this, so choosing the current tab again also resets the page.
    state->selectFilter(MarketplaceFilter::all);
    QCOMPARE(state->page(), 0);
    state->changePage(2);
    state->resetPage();
    QCOMPARE(state->page(), 0);
}

// The filter and the query both have to match. The expected slugs are in catalogue order, since
// filtering does not sort.
void TstMarketplacePage::tabs_data()
{
    QTest::addColumn<MarketplaceFilter>("filter");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("slugs");
    QTest::newRow("all") << MarketplaceFilter::all << QString()
                         << QStringList{
                                u"plain"_s, u"shared"_s, u"private"_s, u"pics"_s, u"media"_s};
    // The query would match the app "plain", so it is the tab that keeps it out.
    QTest::newRow("desktop shows no marketplace card")
        << MarketplaceFilter::desktop << u"plain"_s << QStringList();
    QTest::newRow("apps") << MarketplaceFilter::apps << QString()
                          << QStringList{u"shared"_s, u"private"_s};
    // Only "pics" counts: its category "IMAGE tools" matches in any letter case. "media" has the
    // Chinese label "video", which must not make it a workflow even when the page is shown in
    // Chinese.
    QTest::newRow("workflows by the server's category")
        << MarketplaceFilter::workflows << QString() << QStringList{u"pics"_s};
    // The query is trimmed and compared without regard to case, and it also searches the
    // capabilities in the metadata.
    QTest::newRow("a capability") << MarketplaceFilter::all << u"  OCR "_s
                                  << QStringList{u"plain"_s};
    QTest::newRow("the publisher")
        << MarketplaceFilter::all << u"demo labs"_s << QStringList{u"shared"_s};
}

void TstMarketplacePage::tabs()
{
    QFETCH(MarketplaceFilter, filter);
    QFETCH(QString, query);
    QFETCH(QStringList, slugs);
    PageFixture fixture;
    fixture.setCatalogue(Json::array(
        {appJson(u"plain"_s, Json{{"metadata", {{"capabilities", {"ocr"}}}}}),
         appJson(u"shared"_s,
                 Json{{"kind", "app_platform_shared"}, {"publisher_org_name", "Demo Labs"}}),
         appJson(u"private"_s, Json{{"private_app", {{"status", "ready"}}}}),
         appJson(u"pics"_s, Json{{"category", "IMAGE tools"}}),
         appJson(
             u"media"_s,
             Json{{"category", "media"}, {"metadata", {{"category_i18n", {{"zh", "video"}}}}}})}));
    fixture.session.signIn();
    auto state = fixture.makeState();
    QTRY_COMPARE(state->apps().size(), 5);
    state->selectFilter(filter);
    state->setQuery(query);
    QStringList shown;
    // visibleApps returns indexes into apps(), not copies, so they hold only until the list
    // changes. "zh" is passed so that the translated category is in play.
    for (qsizetype index : state->visibleApps(u"zh"_s))
        shown.append(state->apps().at(index).slug);
    QCOMPARE(shown, slugs);
}

// Follows one record through query, tab and installed-only switch. desktopEntries returns indexes
// into the record's entries, so {1} below means the entry "two".
void TstMarketplacePage::desktopEntriesAndSearch()
{
    PageFixture fixture;
    fixture.setCatalogue(catalogueOf(2));
    fixture.session.signIn();
    auto state = fixture.makeState();
    QTRY_COMPARE(state->apps().size(), 2);
    DesktopAppsPanelRecord record = recordOf({{u"one"_s, true}, {u"two"_s, false}});
    QCOMPARE(state->desktopEntries(&record).size(), 2);
    state->setQuery(u"desktop two"_s);
    QCOMPARE(state->desktopEntries(&record), (QList<qsizetype>{1}));
    // The query is cleared first, as it would still hide the entry "one" from the installed-only
    // check.
    state->setQuery(QString());
    state->selectFilter(MarketplaceFilter::desktop);
    record.installedOnly = true;
    QCOMPARE(state->desktopEntries(&record), (QList<qsizetype>{0}));
    // With installed-only on and nothing installed, the view names that case separately instead of
    // using the general empty body.
    record.entries[0].installed = false;
    MarketplaceCatalogView view = state->catalogView(&record, u"en"_s);
    QCOMPARE(view.body, MarketplaceCatalogView::Body::noneInstalled);
    // The apps tab leaves out desktop entries, whatever the record holds.
    state->selectFilter(MarketplaceFilter::apps);
    QVERIFY(state->desktopEntries(&record).isEmpty());
    // The desktop tab while the panel loads with nothing to show: its placeholder.
    state->selectFilter(MarketplaceFilter::desktop);
    DesktopAppsPanelRecord loading;
    loading.loading = true;
    view = state->catalogView(&loading, u"en"_s);
    QCOMPARE(view.stateView, MarketplaceCatalogView::StateView::placeholder);
    // The same empty record, now with its load ended in a failure: the view reports the desktop
    // error.
    loading.loading = false;
    loading.loadError = true;
    view = state->catalogView(&loading, u"en"_s);
    QVERIFY(view.desktopError);
}

// One failed catalogue load is looked at from three tabs. Where the error appears depends on the
// tab and on whether there are other cards to show beside it.
void TstMarketplacePage::errorsShowWhereTheyBelong()
{
    PageFixture fixture;
    // The failing answer is set before signing in, so that the first load already meets it. The
    // server's message is what error() returns.
    fixture.session.service.route(
        "GET", "/api/marketplace/apps", FakeResponse::error(500, u"down"_s, u"Catalogue down"_s));
    fixture.session.signIn();
    auto state = fixture.makeState();
    QTRY_VERIFY(state->error().has_value());
    QTRY_VERIFY(!state->isLoading());
    QCOMPARE(*state->error(), u"Catalogue down"_s);
    // The apps tab with nothing loaded: the full error view.
    state->selectFilter(MarketplaceFilter::apps);
    // Null stands for no desktop panel, so nothing else can fill the page.
    MarketplaceCatalogView view = state->catalogView(nullptr, u"en"_s);
    QCOMPARE(view.stateView, MarketplaceCatalogView::StateView::errorState);
    // "All" with desktop entries: the inline error above the desktop cards.
    state->selectFilter(MarketplaceFilter::all);
    const DesktopAppsPanelRecord record = recordOf({{u"one"_s, false}});
    view = state->catalogView(&record, u"en"_s);
    QVERIFY(view.inlineError);
    QCOMPARE(view.body, MarketplaceCatalogView::Body::grid);
    // The desktop tab does not show it.
    state->selectFilter(MarketplaceFilter::desktop);
    view = state->catalogView(&record, u"en"_s);
    QVERIFY(!view.inlineError && !view.catalogueError);
    // An error without a message falls back to the marketplace's own text.
    QCOMPARE(
        MarketplacePageState::friendlyError(ApiRequestException(u"  "_s), AppStrings::english()),
        u"The marketplace is temporarily unavailable. Try again shortly."_s);
}

// A device without desktop apps and a failed request look different to the user: the first gets a
// plain notice, the second an error that can be retried.
void TstMarketplacePage::desktopAppsOnADeviceTheCatalogueDoesNotServe_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("notOffered");
    // A real failure keeps its error and retry.
    QTest::newRow("linux") << u"linux"_s << true;
    QTest::newRow("macos, catalogue down") << u"macos"_s << false;
}

void TstMarketplacePage::desktopAppsOnADeviceTheCatalogueDoesNotServe()
{
    QFETCH(QString, platform);
    QFETCH(bool, notOffered);
    PageHarness harness;
    // The device has to be set before the page opens, because it decides whether the desktop
    // catalogue is asked at all.
    harness.fixture.desktop.host.device =
        EncodableMap{{"platform", platform}, {"arch", u"x64"}, {"version", u"6.1.0"}};
    // Both rows get a failing answer. On Linux it would show up as an error if the page asked for
    // the list, so the notice there cannot come from a reply.
    harness.fixture.session.service.route(
        "GET", "/api/desktop-apps", FakeResponse::error(500, u"down"_s, u"Desktop down"_s));
    harness.fixture.session.signIn();
    harness.open();
    // Finds a widget by name and returns it only while it is not hidden within the page. A view
    // that exists but is hidden therefore counts as not shown.
    const auto shown = [&harness](const QString &name) {
        auto *view = harness.page->findChild<QWidget *>(name);
        return view && view->isVisibleTo(harness.page) ? view : nullptr;
    };
    // Both tabs that can hold desktop cards must show the same outcome.
    for (const MarketplaceFilter filter : {MarketplaceFilter::all, MarketplaceFilter::desktop}) {
        harness.page->state().selectFilter(filter);
        if (notOffered) {
            QTRY_VERIFY(shown(u"marketplace-desktop-not-offered"_s));
            QCOMPARE(shown(u"marketplace-desktop-not-offered"_s)
                         ->findChild<QLabel *>(u"marketplace-desktop-not-offered-text"_s)
                         ->text(),
                     u"Desktop apps are not offered for Linux yet."_s);
            // The notice has no button, since asking again would not change what the device is
            // offered.
            QVERIFY(shown(u"marketplace-desktop-not-offered"_s)
                        ->findChildren<QPushButton *>()
                        .isEmpty());
            QVERIFY(!shown(u"marketplace-desktop-error"_s));
            // In place of the empty catalogue's text in the desktop tab.
            QVERIFY(!shown(u"marketplace-empty"_s));
        } else {
            QTRY_VERIFY(shown(u"marketplace-desktop-error"_s));
            QVERIFY(shown(u"marketplace-desktop-error-retry"_s));
            QVERIFY(!shown(u"marketplace-desktop-not-offered"_s));
        }
    }
    // Returning to the foreground asks again only where an answer can change.
    harness.fixture.lifecycle.setStateForTesting(AppLifecycle::State::paused);
    harness.fixture.lifecycle.setStateForTesting(AppLifecycle::State::resumed);
    // A fixed wait, because on Linux the point is that no request comes and there is no event to
    // wait for.
    QTest::qWait(100);
    const qsizetype requests =
        harness.fixture.session.service.requests("GET", "/api/desktop-apps").size();
    // The count covers the whole test, so zero on Linux means that neither opening the page nor
    // returning to it sent a request.
    QCOMPARE(requests == 0, notOffered);
}

// A load that belongs to the old organisation must not fill the list of the new one. The old load
// is given 9 apps and the new one 5, so the count tells whose answer was kept.
void TstMarketplacePage::organisationSwitchDropsTheLoad()
{
    PageFixture fixture;
    fixture.session.signIn();
    auto state = fixture.makeState();
    QTRY_VERIFY(!state->isLoading());
    QCOMPARE(state->apps().size(), 3);
    QSignalSpy accounts(state.get(), &MarketplacePageState::accountChanged);
    fixture.setCatalogue(catalogueOf(9), 400);
    // A QCoro task starts running when it is called, so this request is already on its way when
    // the catalogue is replaced on the next line.
    QCoro::Task<> slow = state->load();
    fixture.setCatalogue(catalogueOf(5));
    // Picks whichever of the two organisations is not active, so the test does not depend on where
    // the session starts.
    const QString other = state->orgId() == u"org-a"_s ? u"org-b"_s : u"org-a"_s;
    awaitTask(fixture.session.controller->switchOrg(other));
    QCOMPARE(accounts.size(), 1);
    QCOMPARE(state->orgId(), std::optional<QString>(other));
    QTRY_COMPARE(state->apps().size(), 5);
    // The old load is awaited to its end only now. The two checks after it show that its late
    // answer neither replaces the 5 apps nor leaves the state loading.
    awaitTask(std::move(slow));
    QCOMPARE(state->apps().size(), 5);
    QVERIFY(!state->isLoading());
}

// Going inactive and coming back reloads the catalogue once: the exact count would also catch a
// second request made by the time it is read.
void TstMarketplacePage::foregroundReturnReloads()
{
    PageFixture fixture;
    fixture.session.signIn();
    auto state = fixture.makeState();
    QTRY_VERIFY(!state->isLoading());
    const qsizetype before = fixture.catalogueRequests();
    // Leaving the foreground has to come first, since it is the change back to resumed that
    // triggers the reload.
    fixture.lifecycle.setStateForTesting(AppLifecycle::State::inactive);
    fixture.lifecycle.setStateForTesting(AppLifecycle::State::resumed);
    QTRY_COMPARE(fixture.catalogueRequests(), before + 1);
}

// The slow answer keeps the first load running while a second one is asked for. The second call
// must not send its own request, so the count stays at one for the whole test.
void TstMarketplacePage::pullDuringALoadSendsNoSecondRequest()
{
    PageFixture fixture;
    fixture.setCatalogue(catalogueOf(3), 300);
    fixture.session.signIn();
    auto state = fixture.makeState();
    // Makes sure that the first load is really under way before load() is called again.
    QTRY_VERIFY(state->isLoading());
    awaitTask(state->load());
    QTRY_VERIFY(!state->isLoading());
    QCOMPARE(fixture.catalogueRequests(), 1);
}

// Signed out, the state stays empty and sends nothing. Signing in starts the load without a call
// from outside, and signing out clears what belonged to the account.
void TstMarketplacePage::signedOutThenIn()
{
    PageFixture fixture;
    fixture.session.initialize();
    auto state = fixture.makeState();
    QVERIFY(!state->isSignedIn());
    // Gives a request that should not happen the time to show up before the count is read.
    QTest::qWait(20);
    QCOMPARE(fixture.catalogueRequests(), 0);
    fixture.session.signIn();
    QTRY_COMPARE(state->apps().size(), 3);
    // A tab other than the default is chosen so that the reset at sign-out can be seen.
    state->selectFilter(MarketplaceFilter::apps);
    awaitTask(fixture.session.controller->signOut());
    QTRY_VERIFY(!state->isSignedIn());
    QVERIFY(state->apps().isEmpty());
    QCOMPARE(state->filter(), MarketplaceFilter::all);
}

// Image requests carry the session's token, its organisation and the client header. These are the
// headers that assetHeaders later holds back from other origins.
void TstMarketplacePage::assetRequestHeaders()
{
    PageFixture fixture;
    fixture.session.signIn();
    auto state = fixture.makeState();
    const HttpHeaders headers = state->assetRequestHeaders();
    QCOMPARE(headers.value(u"x-vantle-client"_s), std::optional<QString>(u"app"_s));
    QVERIFY(headers.value(u"authorization"_s)->startsWith(u"Bearer "_s));
    QVERIFY(!headers.value(u"x-org-id"_s)->isEmpty());
}

namespace {

// The page in a window with the string table, a theme and a navigator.
Json desktopCatalogue()
{
    Json package = installerFor(QByteArray("bytes"));
    // "notes" occurs in the id, name and description. wholePage searches for that word and expects
    // this entry to be the single card left.
    return Json::array({Json{{"id", "desk-notes"},
                             {"name", "Kestrin Notes"},
                             {"summary", "A native notebook."},
                             {"description", "Notes on this machine."},
                             {"publisher", "Demo Labs"},
                             {"packages", {package}}}});
}

} // namespace

// Drives the real widgets from load to refresh: three marketplace apps and one desktop app make
// four cards, and each step changes the number of cards or the chosen tab.
void TstMarketplacePage::wholePage()
{
    PageHarness harness;
    // Both answers are in place before signing in and opening, so the first load already finds
    // them.
    harness.fixture.setCatalogue(catalogueOf(3));
    harness.fixture.session.service.route(
        "GET", "/api/desktop-apps", FakeResponse::json(desktopCatalogue()));
    harness.fixture.session.signIn();
    harness.open();
    MarketplacePage *page = harness.page;
    QTRY_COMPARE(page->grid()->cards().size(), 4);
    // Marketplace cards, then the desktop card.
    QCOMPARE(page->grid()->cards().at(0)->objectName(), MarketplacePageKeys::card(u"a0"_s));
    QVERIFY(qobject_cast<DesktopAppCard *>(page->grid()->cards().at(3)));
    // Typing filters; the clear button shows only while there is a query.
    auto *search = page->findChild<QLineEdit *>(MarketplacePageKeys::kSearch);
    auto *filters = page->findChild<MarketplaceFilters *>();
    // The clear button must react in the same call as the typing, so it is checked at once. The
    // grid is refilled later and is awaited.
    QVERIFY(!filters->clearButton()->isVisible());
    QTest::keyClicks(search, u"notes"_s);
    QVERIFY(filters->clearButton()->isVisible());
    QTRY_COMPARE(page->grid()->cards().size(), 1);
    QTest::mouseClick(filters->clearButton(), Qt::LeftButton);
    QTRY_COMPARE(page->grid()->cards().size(), 4);
    // The apps tab, by click; the tab chosen again stays chosen.
    QTest::mouseClick(filters->chip(MarketplaceFilter::desktop), Qt::LeftButton);
    QCOMPARE(page->state().filter(), MarketplaceFilter::desktop);
    QTRY_COMPARE(page->grid()->cards().size(), 1);
    // A checkable button would normally switch off on a second click. The chip has to stay
    // checked, as one tab is always chosen.
    QTest::mouseClick(filters->chip(MarketplaceFilter::desktop), Qt::LeftButton);
    QVERIFY(filters->chip(MarketplaceFilter::desktop)->isChecked());
    // Without a generated key when there is no cover image: the generated artwork shows it.
    QTest::mouseClick(filters->chip(MarketplaceFilter::all), Qt::LeftButton);
    QTRY_COMPARE(page->grid()->cards().size(), 4);
    // The generated picture is identified by a key made from the app's slug, which tells that the
    // artwork belongs to this card.
    auto *artwork = page->grid()->cards().at(0)->findChild<MarketplaceLineupArtwork *>();
    QCOMPARE(artwork->shownGeneratedKey(), MarketplacePageKeys::generatedArtwork(u"a0"_s));
    // A pull runs the catalogue and the desktop refresh together.
    const qsizetype before = harness.fixture.catalogueRequests();
    // refresh() reports whether a refresh was started. The indicator may stop only when the work
    // behind it has ended, so that is awaited last.
    QVERIFY(page->pullToRefresh()->refresh());
    QTRY_COMPARE(harness.fixture.catalogueRequests(), before + 1);
    QTRY_VERIFY(!page->pullToRefresh()->isRefreshing());
}

// One row for each way ButtonDrive can press a button. newRow copies the tag, so the temporary
// text from qPrintable need not live longer.
void TstMarketplacePage::detailsOpenEveryWay_data()
{
    QTest::addColumn<QString>("way");
    for (const QString &way : ButtonDrive::pressWays())
        QTest::newRow(qPrintable(way)) << way;
}

// Opens and closes the details dialog with each kind of press. The grid is rebuilt several times
// first, and the test then makes sure that the card being pressed is one that stays.
void TstMarketplacePage::detailsOpenEveryWay()
{
    QFETCH(QString, way);
    PageHarness harness;
    harness.fixture.setCatalogue(catalogueOf(3));
    harness.fixture.session.signIn();
    harness.open();
    MarketplacePage *page = harness.page;
    QTRY_COMPARE(page->grid()->cards().size(), 3);
    // A search and a tab away and back first: the cards shown again must be live ones, or
    // the press (which clicks 100 ms later) lands on a card on its way out.
    auto *search = page->findChild<QLineEdit *>(MarketplacePageKeys::kSearch);
    auto *filters = page->findChild<MarketplaceFilters *>();
    QTest::keyClicks(search, u"a2"_s);
    QTRY_COMPARE(page->grid()->cards().size(), 1);
    QTest::mouseClick(filters->clearButton(), Qt::LeftButton);
    QTRY_COMPARE(page->grid()->cards().size(), 3);
    QTest::mouseClick(filters->chip(MarketplaceFilter::desktop), Qt::LeftButton);
    QTest::mouseClick(filters->chip(MarketplaceFilter::all), Qt::LeftButton);
    QTRY_COMPARE(page->grid()->cards().size(), 3);
    // Taken only after the last rebuild, since a pointer from before the search could belong to a
    // card that has been removed. Index 1 is the app "a1".
    QWidget *card = page->grid()->cards().at(1);
    auto *detailsButton = card->findChild<QPushButton *>(u"marketplace-details-a1"_s);
    QVERIFY(detailsButton && detailsButton->isVisible());
    QVERIFY(!harness.window.findChild<QWidget *>(u"marketplace-details"_s));
    // Both spies are set before the press: one must see exactly one click, so a press is neither
    // lost nor doubled, and the other shows that the card was not destroyed meanwhile.
    QSignalSpy clicks(detailsButton, &QPushButton::clicked);
    QSignalSpy gone(card, &QObject::destroyed);
    QVERIFY(ButtonDrive::drive(detailsButton, way));
    QTRY_VERIFY(harness.window.findChild<QWidget *>(u"marketplace-details"_s));
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(gone.size(), 0);
    // The title proves that the dialog is for the pressed card and not for a neighbour.
    auto *details = harness.window.findChild<QWidget *>(u"marketplace-details"_s);
    QCOMPARE(details->findChild<QLabel *>(u"marketplace-details-title"_s)->text(), u"App a1"_s);
    // The dialog keeps its width between 280 and 384 pixels.
    QVERIFY(details->width() >= 280 && details->width() <= 384);
    // The dialog closes the same way it was opened.
    QVERIFY(
        ButtonDrive::drive(details->findChild<QPushButton *>(u"marketplace-details-close"_s), way));
    // The dialog has to leave the window's object tree, not just hide, because findChild also
    // finds hidden widgets.
    QTRY_VERIFY(!harness.window.findChild<QWidget *>(u"marketplace-details"_s));
}

// Two devices, two languages and two themes give eight rows. The tag, such as "linux-dark-zh",
// becomes part of the picture's file name, so tags must differ and be valid in a path.
void TstMarketplacePage::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("linux");
    for (const bool linux : {false, true}) {
        const char *device = linux ? "linux-" : "";
        QTest::addRow("%slight-en", device) << false << false << linux;
        QTest::addRow("%sdark-en", device) << true << false << linux;
        QTest::addRow("%slight-zh", device) << false << true << linux;
        QTest::addRow("%sdark-zh", device) << true << true << linux;
    }
}

// Saves pictures of the page for looking at; it checks that the content arrives and the files are
// written, and compares them with nothing.
void TstMarketplacePage::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    // Motion is reduced before anything is built, so that a picture does not catch an animation
    // halfway.
    ReducedMotion::instance().setOverride(true);
    if (chinese)
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    PageHarness harness(chinese ? AppStrings::chinese() : AppStrings::english(),
                        dark ? VantleBrightness::Dark : VantleBrightness::Light);
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    // Puts the development fixtures behind the fake service. This has to happen before signing in,
    // or the first load would get the harness's own catalogue.
    registerMarketplaceDevService(harness.fixture.session.service, fixtures.area(u"marketplace"_s));
    QFETCH(bool, linux);
    if (linux) {
        harness.fixture.desktop.host.device =
            EncodableMap{{"platform", u"linux"}, {"arch", u"x64"}, {"version", u"6.1.0"}};
    }
    harness.fixture.session.signIn();
    harness.open();
    // 16 cards are one full page, so the pictures show the grid at its largest.
    QTRY_COMPARE(harness.page->grid()->cards().size(), 16);
    // The cover of the first app comes from the service, with the session's headers.
    auto *cover = harness.page->grid()->cards().first()->findChild<MarketplaceLineupArtwork *>();
    // The cover takes a request of its own after the cards appear, so it gets a longer limit than
    // the default of QTRY.
    QTRY_VERIFY_WITH_TIMEOUT(cover->showsImage(), 5000);
    QTest::qWait(300);
    // QPixmap::save does not create folders, so the path has to exist first.
    QDir().mkpath(u"/tmp/shots/marketplace"_s);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(harness.window.grab().save(u"/tmp/shots/marketplace/page-"_s + tag + u".png"_s));
    // Linux gets a second picture, of the desktop tab, where the notice about desktop apps takes
    // the place of the cards.
    if (linux) {
        harness.page->state().selectFilter(MarketplaceFilter::desktop);
        QTest::qWait(100);
        QVERIFY(harness.window.grab().save(u"/tmp/shots/marketplace/page-"_s + tag +
                                           u"-desktop.png"_s));
    }
    // The default locale and the motion override are global to the process, so they are put back
    // for the rows that follow.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ReducedMotion::instance().setOverride(std::nullopt);
}

// The tests create widgets, so they need the full QApplication that QTEST_MAIN sets up in a
// program linked with Qt Widgets.
QTEST_MAIN(TstMarketplacePage)
#include "tst_marketplace_page.moc"
