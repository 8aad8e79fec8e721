/*
 * Opens the marketplace's install, key and manage dialogs in a small window, acts on them with
 * clicks and button presses, and compares the answers; the last flow goes through the whole page.
 * A dialog's answer is a coroutine that needs the event loop, so tests start it detached through
 * keep or keepDone and poll a local that is filled when it ends. Data rows carry slots,
 * deployments and usage as Json, and the expected models rest on the one list catalogueModels
 * makes. init and cleanup set and reset state shared by the whole process.
 */
#include "marketplace_page_harness.h"

#include "features/marketplace/lineup/marketplace_lineup_grid.h"
#include "features/marketplace/page/marketplace_app_card.h"
#include "features/marketplace/page/marketplace_clipboard.h"
#include "features/marketplace/page/marketplace_confirm_dialog.h"
#include "features/marketplace/page/marketplace_install_dialog.h"
#include "features/marketplace/page/marketplace_key_dialog.h"
#include "features/marketplace/page/marketplace_manage_dialog.h"
#include "features/marketplace/page/marketplace_page_keys.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/api/api_client.h"
#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_view.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_menu.h"
#include "platform/external_link.h"
#include "platform/reduced_motion.h"

#include "core/api/fake_api_session.h"

#include "support/await_task.h"
#include "support/button_drive.h"
#include "support/debug_print_capture.h"
#include "support/dev_service/marketplace.h"
#include "support/dev_service_fixtures.h"
#include "support/manual_clock.h"
#include "support/test_paths.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets Json travel in a QVariant, which the Json columns of the data tables and QFETCH need. It
// has to stand outside the anonymous namespace below.
Q_DECLARE_METATYPE(Json)

namespace {

// Keeps what the key dialog copied.
class RecordingClipboard final : public MarketplaceClipboard
{
public:
    // Appends and does not overwrite, so a test can tell one copy from two copies of the same
    // text.
    void setText(const QString &text) override { copied.append(text); }
    QStringList copied;
};

// Runs a task to its end and hands its value to a local the test polls. The task is taken by
// value, so the coroutine owns it; into is a bare pointer and must outlive the task. An empty into
// means not finished yet, which stays distinct from a finished task whose own value is an empty
// optional.
template <typename T> QCoro::Task<> keep(QCoro::Task<T> task, std::optional<T> *into)
{
    // Written to into only after the task has ended; if the task throws, into stays empty and the
    // polling test times out.
    T value = co_await std::move(task);
    *into = std::move(value);
}

// The same for a task without a value: done turns true only after the task has ended, and the flag
// must outlive it.
QCoro::Task<> keepDone(QCoro::Task<> task, bool *done)
{
    co_await std::move(task);
    *done = true;
}

// Five models chosen so that each filter keeps some and drops others. A chat slot gets vision-a,
// plain-b, plain-d and vision-e, in this order, since type text counts as chat; a vision slot gets
// vision-a and vision-e; an image slot gets paint-c; an embedding slot gets none. Adding or moving
// a model changes the expected rows and the row numbers given to chooseOption. The models without
// a display_name show the fallback to the name.
QList<MarketplaceRuntimeModel> catalogueModels()
{
    const Json models =
        Json::array({{{"name", "vision-a"},
                      {"display_name", "Vision A"},
                      {"model_type", "chat"},
                      {"provider_config", {{"modalities", {{"input", {"text", "image"}}}}}}},
                     {{"name", "plain-b"}, {"model_type", "text"}},
                     {{"name", "paint-c"}, {"model_type", "image"}},
                     {{"name", "plain-d"}, {"display_name", "Plain D"}, {"model_type", "chat"}},
                     {{"name", "vision-e"},
                      {"model_type", "chat"},
                      {"provider_config", {{"modalities", {{"input", {"image"}}}}}}}});
    QList<MarketplaceRuntimeModel> list;
    for (const Json &model : models)
        list.append(MarketplaceRuntimeModel::fromJson(model));
    return list;
}

// Takes the Json by value because it may write into it. A slot without env gets MODEL, the key
// slotOptions looks up. Selections are keyed by env, so a list of several slots has to name each
// one.
MarketplaceModelSlot slotOf(Json json)
{
    if (!json.contains("env"))
        json["env"] = "MODEL";
    return MarketplaceModelSlot::fromJson(json);
}

// Makes an app that is not installed yet, may be installed and costs 200 credits, with the fields
// of deployment laid over that.
MarketplaceApp installableApp(Json deployment = Json::object())
{
    Json base{{"status", "not_started"},
              {"can_activate", true},
              {"app_spec_id", "blueprint-x"},
              {"activation_price_credits", 200},
              {"access", {{"installable", true}}}};
    // update replaces a top-level field as a whole. A row that sets access must therefore repeat
    // installable, or it would be lost.
    base.update(deployment);
    return MarketplaceApp::fromJson(appJson(u"x"_s, {{"private_app", base}}));
}

// Keeps the order of the models, so comparing names also checks the order.
QStringList names(const QList<MarketplaceRuntimeModel> &models)
{
    QStringList list;
    for (const MarketplaceRuntimeModel &model : models)
        list.append(model.name);
    return list;
}

// A window with the string, theme and navigator scopes, for the dialogs alone.
struct DialogWindow
{
    // Nests the scopes from the outside in: strings, theme, navigator, then a page pushed as the
    // first route. The dialogs are opened from that page, which puts them under all three scopes.
    explicit DialogWindow(const AppStrings &texts = AppStrings::english(),
                          VantleBrightness brightness = VantleBrightness::Light)
        : window(texts)
    {
        theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        page = new QWidget;
        navigator->push(AppRoute::page(page));
        window.resize(900, 700);
        window.show();
        // Exposed before the constructor ends, because clickBeside sends its click to the native
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Searches from the window down and not from the page, so a dialog is found wherever the
    // navigator puts it. Gives null while there is none, which is what the waiting checks rely on.
    template <typename T = QWidget> T *find(const QString &name) const
    {
        return window.findChild<T *>(name);
    }

    // Clicks 4 pixels in from the lower right corner, at (896, 696) in a 900 by 700 window, which
    // lies beside a dialog in the middle. The click goes to the window and not to a chosen widget,
    // so whatever lies at that point receives it.
    void clickBeside() const
    {
        QTest::mouseClick(window.windowHandle(),
                          Qt::LeftButton,
                          {},
                          QPoint(window.width() - 4, window.height() - 4));
    }

    // The top-level widget, held by value. The pointers below refer to widgets placed inside it
    // and are not deleted by this struct.
    AppStringsScope window;
    ThemeScope *theme = nullptr;
    AppNavigator *navigator = nullptr;
    QWidget *page = nullptr;
};

// Picks an option the way a user does: a click opens the menu, a second one hits the row. Rows
// count from 0 among the options of this field, which are already filtered for its slot.
void chooseOption(ModalSelectField *field, int row)
{
    QTest::mouseClick(field, Qt::LeftButton);
    // Lets events queued by the click run before the menu is asked for.
    QCoreApplication::processEvents();
    ModalSelectMenu *menu = field->menu();
    QVERIFY(menu);
    QListView *list = menu->optionList();
    // A row has no valid rectangle until the list is laid out, and a click on the centre of an
    // empty one would miss it.
    QTRY_VERIFY(list->visualRect(list->model()->index(row, 0)).isValid());
    // visualRect is in the coordinates of the viewport, so the click goes there and not to the
    // list itself.
    QTest::mouseClick(list->viewport(),
                      Qt::LeftButton,
                      {},
                      list->visualRect(list->model()->index(row, 0)).center());
    // Waits for the menu to go, so that a click on the next field does not meet an open menu.
    QTRY_VERIFY(!field->isMenuOpen());
}

} // namespace

// The install, key and manage dialogs of the marketplace, alone and driven from the page.
class TstMarketplaceDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void slotOptions_data();
    void slotOptions();
    void completeness_data();
    void completeness();
    void installDescription_data();
    void installDescription();
    void installDialog_data();
    void installDialog();
    void installDialogChoosing();
    void usageRows_data();
    void usageRows();
    void manageDialog_data();
    void manageDialog();
    void keyDialog_data();
    void keyDialog();
    void keyToastOnlyWhileShown();
    void keyNotLogged();
    void flowsFromTheCards();
    void screenshots_data();
    void screenshots();
};

void TstMarketplaceDialogs::init()
{
    // Set on the shared instance and not on a window, so cleanup has to take it back.
    ReducedMotion::instance().setOverride(true);
}

// Runs after each data row, also after a failed one, so that a toast, a link opener or the motion
// override does not reach the next test.
void TstMarketplaceDialogs::cleanup()
{
    AppToast::hide();
    // The opener set in flowsFromTheCards writes to a list local to that function, which is gone
    // by now.
    setExternalLinkOpenerForTesting({});
    ReducedMotion::instance().setOverride(std::nullopt);
}

// options is the expected list in order; chosen is the model the slot starts on, empty when there
// is none to start on.
void TstMarketplaceDialogs::slotOptions_data()
{
    QTest::addColumn<Json>("slot");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("any chat model, first chosen")
        << Json({{"model_type", "text"}})
        << QStringList{u"vision-a"_s, u"plain-b"_s, u"plain-d"_s, u"vision-e"_s} << u"vision-a"_s;
    QTest::newRow("default offered")
        << Json({{"model_type", "chat"}, {"default", "plain-d"}})
        << QStringList{u"vision-a"_s, u"plain-b"_s, u"plain-d"_s, u"vision-e"_s} << u"plain-d"_s;
    // paint-c is an image model and so not among the options of a chat slot; the slot falls back
    // to its first option, vision-a.
    QTest::newRow("default not offered starts on the first")
        << Json({{"model_type", "chat"}, {"default", "paint-c"}})
        << QStringList{u"vision-a"_s, u"plain-b"_s, u"plain-d"_s, u"vision-e"_s} << u"vision-a"_s;
    QTest::newRow("vision needs image input")
        << Json({{"model_type", "chat"}, {"capability", "vision"}})
        << QStringList{u"vision-a"_s, u"vision-e"_s} << u"vision-a"_s;
    // paint-c is allowed but has the wrong type and drops out. The other two come as the catalogue
    // has them, plain-b before plain-d, although the allowed list names them the other way round.
    QTest::newRow("allowed list in the catalogue's order")
        << Json({{"model_type", "chat"}, {"allowed_models", {"plain-d", "paint-c", "plain-b"}}})
        << QStringList{u"plain-b"_s, u"plain-d"_s} << u"plain-b"_s;
    QTest::newRow("image type") << Json({{"model_type", "image"}}) << QStringList{u"paint-c"_s}
                                << u"paint-c"_s;
    QTest::newRow("no model fits")
        << Json({{"model_type", "embedding"}}) << QStringList() << QString();
}

void TstMarketplaceDialogs::slotOptions()
{
    QFETCH(Json, slot);
    QFETCH(QStringList, options);
    QFETCH(QString, chosen);
    const MarketplaceModelSlot made = slotOf(slot);
    QCOMPARE(names(MarketplaceInstallDialog::optionsFor(made, catalogueModels())), options);
    const MarketplaceModelSelections defaults =
        MarketplaceInstallDialog::defaultsFor({made}, catalogueModels());
    // Checked apart from the value, because value() also gives an empty string for a missing key.
    // A slot without options must have no entry at all.
    QCOMPARE(defaults.contains(u"MODEL"_s), !chosen.isEmpty());
    QCOMPARE(defaults.value(u"MODEL"_s), chosen);
}

void TstMarketplaceDialogs::completeness_data()
{
    QTest::addColumn<Json>("slotList");
    QTest::addColumn<bool>("complete");
    QTest::newRow("no slots") << Json::array() << true;
    QTest::newRow("required with options") << Json::array({{{"model_type", "chat"}}}) << true;
    // No embedding model exists in the list, so the slot gets no default. It does not say whether
    // it is required and counts as required.
    QTest::newRow("required without options")
        << Json::array({{{"model_type", "embedding"}}}) << false;
    // Only the boolean false makes a slot optional; the text "false" leaves it required.
    QTest::newRow("required given as the text false")
        << Json::array({{{"model_type", "embedding"}, {"required", "false"}}}) << false;
    // A starts on vision-a, B stays without an entry, and the list is still complete because B is
    // optional.
    QTest::newRow("optional without options")
        << Json::array({{{"env", "A"}, {"model_type", "chat"}},
                        {{"env", "B"}, {"model_type", "embedding"}, {"required", false}}})
        << true;
}

void TstMarketplaceDialogs::completeness()
{
    QFETCH(Json, slotList);
    QFETCH(bool, complete);
    QList<MarketplaceModelSlot> list;
    for (const Json &slot : slotList)
        list.append(slotOf(slot));
    // The selections come from defaultsFor and are not written by hand, so the rows describe the
    // state a dialog opens in.
    const MarketplaceModelSelections defaults =
        MarketplaceInstallDialog::defaultsFor(list, catalogueModels());
    QCOMPARE(MarketplaceInstallDialog::isComplete(list, defaults), complete);
}

// Each deployment is laid over the one of installableApp, so an empty object stands for the plain
// case with its price of 200.
void TstMarketplaceDialogs::installDescription_data()
{
    QTest::addColumn<Json>("deployment");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("text");
    const QString free =
        u"There is no install fee. Runtime resources and model usage are still billed."_s;
    QTest::newRow("price") << Json::object() << false
                           << u"Installing charges 200 credits. Runtime resources and model usage "
                              u"are billed separately."_s;
    QTest::newRow("fraction as it came")
        << Json({{"activation_price_credits", 12.5}}) << false
        << u"Installing charges 12.5 credits. Runtime resources and model usage are billed "
           u"separately."_s;
    // The null replaces the 200 of the base deployment and is read as 0; the text still speaks of
    // a charge and not of a free install.
    QTest::newRow("absent price is 0")
        << Json({{"activation_price_credits", nullptr}}) << false
        << u"Installing charges 0 credits. Runtime resources and model usage are billed "
           u"separately."_s;
    // The price of 200 is still set here; free access alone decides the text.
    QTest::newRow("free access, whatever the price")
        << Json({{"access", {{"installable", true}, {"free", true}}}}) << false << free;
    QTest::newRow("reinstall free") << Json({{"reinstall_free", true}}) << false << free;
    // The expected text comes from the same strings the dialog uses, so this row checks which text
    // is picked and that 200 is put in, not the wording.
    QTest::newRow("price, Chinese")
        << Json::object() << true << AppStrings::chinese().marketplaceInstallPriceDescription(200);
    QTest::newRow("free, Chinese") << Json({{"reinstall_free", true}}) << true
                                   << MarketplaceTexts(AppStrings::chinese()).installNoFee();
}

void TstMarketplaceDialogs::installDescription()
{
    QFETCH(Json, deployment);
    QFETCH(bool, chinese);
    QFETCH(QString, text);
    const MarketplaceApp app = installableApp(deployment);
    QCOMPARE(MarketplaceInstallDialog::description(
                 *app.privateApp, chinese ? AppStrings::chinese() : AppStrings::english()),
             text);
}

// way says how the dialog is left. An empty result means it was left without installing; a result
// holding selections, even none at all, means install was pressed.
void TstMarketplaceDialogs::installDialog_data()
{
    QTest::addColumn<Json>("slotList");
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("noModelLines");
    QTest::addColumn<std::optional<MarketplaceModelSelections>>("result");
    const Json chat{{"env", "CHAT"}, {"slot", "Chat"}, {"model_type", "chat"}};
    const Json none{{"env", "EMBED"}, {"model_type", "embedding"}};
    // A copy of the embedding slot that differs only in being optional, so the two rows using them
    // show what required changes.
    Json optionalNone = none;
    optionalNone["required"] = false;
    using Result = std::optional<MarketplaceModelSelections>;
    // An empty set of selections is still a decision to install, unlike the empty Result() of the
    // later and beside rows.
    QTest::newRow("no slots, install")
        << Json::array() << u"install"_s << true << 0 << Result(MarketplaceModelSelections());
    QTest::newRow("slot, install")
        << Json::array({chat}) << u"install"_s << true << 0
        << Result(MarketplaceModelSelections{{u"CHAT"_s, u"vision-a"_s}});
    // The optional slot shows its line about a missing model and gets no entry, so the answer
    // holds CHAT alone.
    QTest::newRow("optional slot without options does not block")
        << Json::array({chat, optionalNone}) << u"press install"_s << true << 1
        << Result(MarketplaceModelSelections{{u"CHAT"_s, u"vision-a"_s}});
    // The install button is disabled here, so the row leaves the dialog through later and expects
    // no selections.
    QTest::newRow("required slot without options blocks")
        << Json::array({chat, none}) << u"later"_s << false << 1 << Result();
    QTest::newRow("later") << Json::array({chat}) << u"later"_s << true << 0 << Result();
    QTest::newRow("click beside") << Json::array({chat}) << u"beside"_s << true << 0 << Result();
}

void TstMarketplaceDialogs::installDialog()
{
    QFETCH(Json, slotList);
    QFETCH(QString, way);
    QFETCH(bool, enabled);
    QFETCH(int, noModelLines);
    QFETCH(std::optional<MarketplaceModelSelections>, result);
    DialogWindow window;
    QList<MarketplaceModelSlot> list;
    for (const Json &slot : slotList)
        list.append(slotOf(slot));
    // Two layers: the outer optional is filled once the dialog has ended, the inner one says
    // whether install was chosen. Waiting on the outer one lets a dismissed dialog count as an
    // answer.
    std::optional<std::optional<MarketplaceModelSelections>> answer;
    // Detached, because ask ends only when the dialog is left, and the code that leaves it comes
    // after this call.
    runDetached(
        keep(MarketplaceInstallDialog::ask(window.page, installableApp(), list, catalogueModels()),
             &answer));
    QTRY_VERIFY(window.find(u"marketplace-install-dialog"_s));
    auto *dialog = window.find<MarketplaceInstallDialog>(u"marketplace-install-dialog"_s);
    QCOMPARE(dialog->findChild<QLabel *>(u"marketplace-install-title"_s)->text(),
             u"Install App x"_s);
    // A slot without options keeps its field, so the count follows the slots and not the choices.
    QCOMPARE(dialog->fields().size(), list.size());
    // Matched by the start of the object name, so the lines are counted for whichever slots they
    // belong to.
    QCOMPARE(dialog->findChildren<QLabel *>(QRegularExpression(u"^marketplace-install-no-model-"_s))
                 .size(),
             noModelLines);
    QCOMPARE(dialog->installButton()->isEnabled(), enabled);
    if (way == u"install"_s)
        QTest::mouseClick(dialog->installButton(), Qt::LeftButton);
    else if (way == u"press install"_s)
        QVERIFY(ButtonDrive::drive(dialog->installButton(), u"press action"_s));
    else if (way == u"later"_s)
        QVERIFY(ButtonDrive::drive(dialog->findChild<QPushButton *>(u"marketplace-install-later"_s),
                                   u"press action"_s));
    else
        window.clickBeside();
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(*answer, result);
}

void TstMarketplaceDialogs::installDialogChoosing()
{
    DialogWindow window;
    // The second slot has an empty name on purpose, to show the fallback of its label to the env.
    const QList<MarketplaceModelSlot> list{
        slotOf({{"env", "CHAT"}, {"slot", "Chat"}, {"model_type", "chat"}}),
        slotOf({{"env", "SEE"}, {"slot", ""}, {"model_type", "chat"}, {"capability", "vision"}})};
    std::optional<std::optional<MarketplaceModelSelections>> answer;
    runDetached(
        keep(MarketplaceInstallDialog::ask(window.page, installableApp(), list, catalogueModels()),
             &answer));
    QTRY_VERIFY(window.find(u"marketplace-install-dialog"_s));
    auto *dialog = window.find<MarketplaceInstallDialog>(u"marketplace-install-dialog"_s);
    // Labelled by the slot's name, else its env; options by display name, else name.
    QCOMPARE(dialog->fields().at(0)->label(), u"Chat"_s);
    QCOMPARE(dialog->fields().at(1)->label(), u"SEE"_s);
    QCOMPARE(dialog->fields().at(0)->options().at(0).label, u"Vision A"_s);
    QCOMPARE(dialog->fields().at(0)->options().at(1).label, u"plain-b"_s);
    // Row 2 of the chat options is plain-d (vision-a 0, plain-b 1); row 1 of the vision options is
    // vision-e, after vision-a.
    chooseOption(dialog->fields().at(0), 2);
    chooseOption(dialog->fields().at(1), 1);
    QCOMPARE(dialog->fields().at(0)->value().toString(), u"plain-d"_s);
    QTest::mouseClick(dialog->installButton(), Qt::LeftButton);
    QTRY_VERIFY(answer.has_value());
    // Both picks differ from vision-a, the default of either slot, so the answer cannot come from
    // untouched defaults.
    const MarketplaceModelSelections expected{{u"CHAT"_s, u"plain-d"_s}, {u"SEE"_s, u"vision-e"_s}};
    QCOMPARE(**answer, expected);
}

void TstMarketplaceDialogs::usageRows_data()
{
    QTest::addColumn<Json>("usage");
    QTest::addColumn<QStringList>("rows");
    // A quota of 0 drops the free usage row. The count comes as the text 7.9 and is cut to 7, not
    // rounded to 8; the absent charge shows as 0 with four decimals.
    QTest::newRow("no quota: three rows")
        << Json({{"pricing_mode", "paid"}, {"free_quota", 0}, {"call_count_period", "7.9"}})
        << QStringList{u"Pricing=Paid"_s, u"Calls=7"_s, u"Charged this period=$0.0000"_s};
    // Paid with a capital letter is not taken as paid, so the row reads Free. The used units keep
    // their fraction, and 1.23456 is rounded to 1.2346.
    QTest::newRow("quota with its unit") << Json({{"pricing_mode", "Paid"},
                                                  {"free_units_used_period", 12.5},
                                                  {"free_quota", 100},
                                                  {"free_unit", "calls"},
                                                  {"total_charged_usd_period", 1.23456},
                                                  {"call_count_period", 40}})
                                         << QStringList{u"Pricing=Free"_s,
                                                        u"Free usage=12.5 / 100 calls"_s,
                                                        u"Calls=40"_s,
                                                        u"Charged this period=$1.2346"_s};
    // The custom name replaces calls as the unit. The quota given as text is read as 5, and the
    // absent usage, count and charge show as 0; without a pricing mode the row reads Free.
    QTest::newRow("custom unit wins")
        << Json({{"free_quota", "5"}, {"free_unit", "calls"}, {"custom_unit_name", "pages"}})
        << QStringList{u"Pricing=Free"_s,
                       u"Free usage=0 / 5 pages"_s,
                       u"Calls=0"_s,
                       u"Charged this period=$0.0000"_s};
}

void TstMarketplaceDialogs::usageRows()
{
    QFETCH(Json, usage);
    QFETCH(QStringList, rows);
    QStringList shown;
    // Label and value are joined into one text, so a single comparison covers the wording, the
    // values and the order of the rows.
    for (const MarketplaceManageDialog::UsageRow &row : MarketplaceManageDialog::usageRows(
             MarketplaceSharedAppUsage::fromJson(usage), MarketplaceTexts(AppStrings::english())))
        shown.append(row.label + u'=' + row.value);
    QCOMPARE(shown, rows);
}

// button is the object name to press; an empty one stands for a click beside the dialog. An empty
// result means the dialog was left without choosing an action.
void TstMarketplaceDialogs::manageDialog_data()
{
    QTest::addColumn<bool>("withUsage");
    QTest::addColumn<QString>("button");
    QTest::addColumn<std::optional<MarketplaceSharedManageAction>>("result");
    using Result = std::optional<MarketplaceSharedManageAction>;
    QTest::newRow("rotate") << true << u"marketplace-manage-rotate"_s
                            << Result(MarketplaceSharedManageAction::rotateKey);
    QTest::newRow("unsubscribe, without usage")
        << false << u"marketplace-manage-unsubscribe"_s
        << Result(MarketplaceSharedManageAction::unsubscribe);
    QTest::newRow("close") << true << u"marketplace-manage-close"_s << Result();
    QTest::newRow("beside") << false << QString() << Result();
}

void TstMarketplaceDialogs::manageDialog()
{
    QFETCH(bool, withUsage);
    QFETCH(QString, button);
    QFETCH(std::optional<MarketplaceSharedManageAction>, result);
    DialogWindow window;
    const MarketplaceApp app = MarketplaceApp::fromJson(
        appJson(u"s"_s, {{"kind", "app_platform_shared"}, {"hostname", "s.apps.example.com"}}));
    std::optional<MarketplaceSharedAppUsage> usage;
    // The quota is above 0 so that the free usage row appears, which makes four rows in all.
    if (withUsage)
        usage = MarketplaceSharedAppUsage::fromJson({{"free_quota", 10}, {"call_count_period", 2}});
    std::optional<std::optional<MarketplaceSharedManageAction>> answer;
    runDetached(keep(MarketplaceManageDialog::ask(window.page, app, usage), &answer));
    QTRY_VERIFY(window.find(u"marketplace-manage-dialog"_s));
    QWidget *dialog = window.find(u"marketplace-manage-dialog"_s);
    QCOMPARE(dialog->findChild<QLabel *>(u"marketplace-manage-hostname"_s)->text(),
             u"s.apps.example.com"_s);
    // Pricing, free usage, calls and charge make four values; without usage the dialog still
    // opens, with no rows.
    QCOMPARE(
        dialog->findChildren<QLabel *>(QRegularExpression(u"^marketplace-usage-value-"_s)).size(),
        withUsage ? 4 : 0);
    // Unsubscribe, rotate, close from left to right.
    auto x = [dialog](const char *name) {
        // x() is measured from the parent widget, so comparing these values means something only
        // while the three buttons share a parent.
        return dialog->findChild<QPushButton *>(QString::fromLatin1(name))->x();
    };
    QVERIFY(x("marketplace-manage-unsubscribe") < x("marketplace-manage-rotate"));
    QVERIFY(x("marketplace-manage-rotate") < x("marketplace-manage-close"));
    if (button.isEmpty())
        window.clickBeside();
    else
        QVERIFY(ButtonDrive::drive(dialog->findChild<QPushButton *>(button), u"press action"_s));
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(*answer, result);
}

// One row for each way ButtonDrive can press a button, used for both the copy and the close
// button.
void TstMarketplaceDialogs::keyDialog_data()
{
    QTest::addColumn<QString>("way");
    for (const QString &way : ButtonDrive::pressWays())
        QTest::newRow(qPrintable(way)) << way;
}

void TstMarketplaceDialogs::keyDialog()
{
    QFETCH(QString, way);
    DialogWindow window;
    // The dialog writes to this object itself, so it has to live until the dialog is closed.
    RecordingClipboard clipboard;
    bool closed = false;
    runDetached(
        keepDone(MarketplaceKeyDialog::show(window.page, u"sk-once"_s, clipboard), &closed));
    QTRY_VERIFY(window.find(u"marketplace-key-dialog"_s));
    auto *dialog = window.find<MarketplaceKeyDialog>(u"marketplace-key-dialog"_s);
    QCOMPARE(dialog->keyText()->toPlainText(), u"sk-once"_s);
    // The text cannot be edited but can still be selected by mouse, which leaves a way to take the
    // key without the copy button.
    QVERIFY(dialog->keyText()->isReadOnly());
    QVERIFY(dialog->keyText()->textInteractionFlags() & Qt::TextSelectableByMouse);
    QVERIFY(QFontInfo(dialog->keyText()->font()).fixedPitch());
    // Twice: copied twice, toasted twice, still open.
    for (int i = 1; i <= 2; ++i) {
        // Removes the toast of the round before, so that the one found below must come from this
        // press.
        AppToast::hide();
        QVERIFY(ButtonDrive::drive(dialog->copyButton(), way));
        QTRY_COMPARE(clipboard.copied.size(), i);
        QTRY_VERIFY(AppToast::current());
        QCOMPARE(AppToast::current()->message(), u"Key copied"_s);
    }
    QCOMPARE(clipboard.copied, (QStringList{u"sk-once"_s, u"sk-once"_s}));
    QVERIFY(window.find(u"marketplace-key-dialog"_s));
    QVERIFY(!closed);
    QVERIFY(ButtonDrive::drive(dialog->closeButton(), way));
    QTRY_VERIFY(closed);
}

void TstMarketplaceDialogs::keyToastOnlyWhileShown()
{
    DialogWindow window;
    RecordingClipboard clipboard;
    // Built directly and not through show, so the test can press copy on a dialog that is not
    // visible.
    auto *dialog = new MarketplaceKeyDialog(u"sk-hidden"_s, clipboard, window.page);
    dialog->hide();
    // click() runs the handlers before it returns, so the copy can be checked without waiting.
    dialog->copyButton()->click();
    QCOMPARE(clipboard.copied, QStringList{u"sk-hidden"_s});
    QVERIFY(!AppToast::current());
    // Deleted here, before the clipboard it refers to goes; left to its parent, it would be
    // destroyed only with the window.
    delete dialog;
}

void TstMarketplaceDialogs::keyNotLogged()
{
    // The qa request log prints answers; the keys in them are blanked.
    FakeService service;
    // Both answers hold keys that begin with sk-secret, so one search of the log at the end covers
    // the two of them.
    service.route("POST",
                  "/api/marketplace/shared-apps/blueprint/subscribe",
                  FakeResponse::json({{"api_key", "sk-secret-subscribed"}}));
    service.route("POST",
                  "/api/marketplace/shared-apps/keys/rotate",
                  FakeResponse::json({{"api_key", "sk-secret-rotated"}}));
    FakeApiSession session;
    HttpClient transport;
    AppConfig config = envQaConfig();
    config.apiBaseUrl = service.baseUrl();
    config.verboseLogging = true;
    // Set up before the first request, so that the lines about both calls are caught.
    DebugPrintCapture capture;
    ApiClient client(session, config, transport);
    // Returns at once, so the client does not wait for anyone's consent in this test.
    client.setAiSharingAuthorizer([]() -> QCoro::Task<> { co_return; });
    MarketplaceService marketplace(client);
    // The caller still gets the key as it was sent; the blanking concerns the log alone.
    QCOMPARE(awaitTask(marketplace.subscribe(u"blueprint"_s)).apiKey,
             std::optional<QString>(u"sk-secret-subscribed"_s));
    QCOMPARE(awaitTask(marketplace.rotateSharedAppKey()), u"sk-secret-rotated"_s);
    // Lines the printer still holds have to come out before the capture is read.
    DebugPrinter::instance().flush();
    const QString log = capture.lines().join(u'\n');
    // These two checks give the last one its meaning: an empty log would contain no key either.
    QVERIFY2(log.contains(u"/api/marketplace/shared-apps/keys/rotate"_s), qPrintable(log));
    QVERIFY(log.contains(u"[api:details]"_s));
    QVERIFY(!log.contains(u"sk-secret"_s));
}

void TstMarketplaceDialogs::flowsFromTheCards()
{
    // The whole page over the development service: subscribe and see the key once, then
    // launch a ready deployment through its two "starting" answers.
    PageHarness harness;
    RecordingClipboard clipboard;
    ManualClock clock;
    // Clipboard and clock are handed over before open(), so that the page works with them from the
    // start.
    harness.clipboard = &clipboard;
    harness.clock = &clock;
    QStringList opened;
    // Records the address and returns true in place of opening a browser.
    setExternalLinkOpenerForTesting([&opened](const QUrl &url) {
        opened.append(url.toString());
        return true;
    });
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    // The routes have to be in place before open(), since the page then loads its catalogue from
    // them.
    registerMarketplaceDevService(harness.fixture.session.service, fixtures.area(u"marketplace"_s));
    harness.fixture.session.signIn();
    harness.open();
    // The fixtures hold 17 apps on two pages, so the first page shows 16 cards.
    QTRY_COMPARE(harness.page->grid()->cards().size(), 16);
    // Looks the card up at each use and keeps no pointer, because the catalogue is loaded again
    // after the subscription.
    auto cardOf = [&harness](const QString &slug) {
        return harness.page->findChild<MarketplaceAppCard *>(MarketplacePageKeys::card(slug));
    };
    QVERIFY(cardOf(u"signal-scout"_s));
    QVERIFY(ButtonDrive::drive(cardOf(u"signal-scout"_s)->primaryButton(), u"press action"_s));
    QTRY_VERIFY(harness.window.findChild<QWidget *>(u"marketplace-confirm-dialog"_s));
    QVERIFY(
        ButtonDrive::drive(harness.window.findChild<QPushButton *>(u"marketplace-confirm-accept"_s),
                           u"press action"_s));
    QTRY_VERIFY(harness.window.findChild<QWidget *>(u"marketplace-key-dialog"_s));
    auto *keyDialog = harness.window.findChild<MarketplaceKeyDialog *>(u"marketplace-key-dialog"_s);
    const QString key = keyDialog->keyText()->toPlainText();
    QVERIFY(key.startsWith(u"sk-demo-"_s));
    // The catalogue came again: subscribed now.
    QTRY_VERIFY(harness.page->state().apps().at(1).isSubscribed());
    keyDialog->copyButton()->click();
    QCOMPARE(clipboard.copied, QStringList{key});
    keyDialog->closeButton()->click();
    // The key dialog must be gone before the next card is pressed.
    QTRY_VERIFY(!harness.window.findChild<QWidget *>(u"marketplace-key-dialog"_s));
    // Kept nowhere.
    const Preferences &preferences = *harness.fixture.session.preferences;
    // Each stored value is searched as dumped text, so the key would also be found deep inside a
    // nested value.
    for (const QString &name : preferences.keys())
        QVERIFY(!QString::fromStdString(preferences.value(name).dump()).contains(key));

    MarketplaceAppCard *forge = cardOf(u"ap-palette-forge"_s);
    QVERIFY(forge);
    forge->primaryButton()->click();
    // Each round stands for one "starting" answer: the page sets a single timer, and 3 seconds
    // later it asks again. After two rounds, 6 seconds on the manual clock, the third launch gets
    // the address.
    for (int i = 0; i < 2; ++i) {
        // The answer comes through the event loop, so the timer has to be waited for; advancing
        // the clock earlier would pass no timer and start no retry.
        QTRY_COMPARE(clock.pendingTimers(), 1);
        // This is the app's id, app-palette-forge, and not the slug ap-palette-forge by which its
        // card is found.
        QCOMPARE(harness.page->state().startingAppId(),
                 std::optional<QString>(u"app-palette-forge"_s));
        clock.advance(std::chrono::seconds(3));
    }
    // Compares the whole list, so a second opening of the address would show up as well.
    QTRY_COMPARE(opened, QStringList{u"https://ap-palette-forge.apps.example.com/"_s});
    QTRY_VERIFY(!harness.page->state().busyAppId());
}

// The four pairs of theme and language; the row's name becomes part of the picture's file name.
void TstMarketplaceDialogs::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("light-en") << false << false;
    QTest::newRow("dark-en") << true << false;
    QTest::newRow("light-zh") << false << true;
    QTest::newRow("dark-zh") << true << true;
}

// Saves a picture of each dialog for someone to look at. The test itself checks only that the
// dialog opened and the file was written, not how it looks.
void TstMarketplaceDialogs::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // Creates missing parent folders too and succeeds when the path already exists; save() below
    // does not create folders.
    QDir().mkpath(u"/tmp/shots/marketplace"_s);
    RecordingClipboard clipboard;
    // Three kinds of field in one picture: one with all chat models, one with the vision models,
    // and an optional one no model fits.
    const QList<MarketplaceModelSlot> list{
        slotOf({{"env", "CHAT_MODEL"}, {"slot", "Chat"}, {"model_type", "chat"}}),
        slotOf({{"env", "VISION_MODEL"},
                {"slot", "Image reader"},
                {"model_type", "chat"},
                {"capability", "vision"}}),
        slotOf({{"env", "EMBEDDING_MODEL"},
                {"slot", "Style search"},
                {"model_type", "embedding"},
                {"required", false}})};
    const MarketplaceApp shared = MarketplaceApp::fromJson(appJson(
        u"s"_s, {{"kind", "app_platform_shared"}, {"hostname", "signal-scout.apps.example.com"}}));
    const MarketplaceSharedAppUsage usage =
        MarketplaceSharedAppUsage::fromJson({{"pricing_mode", "paid"},
                                             {"free_units_used_period", 12},
                                             {"free_quota", 100},
                                             {"free_unit", "calls"},
                                             {"total_charged_usd_period", 0.75},
                                             {"call_count_period", 112}});
    for (const QString &which : {u"install"_s, u"key"_s, u"manage"_s, u"uninstall"_s}) {
        // A new window for each dialog, so that nothing of the one before can be in the picture.
        DialogWindow window(chinese ? AppStrings::chinese() : AppStrings::english(),
                            dark ? VantleBrightness::Dark : VantleBrightness::Light);
        QString name;
        if (which == u"install"_s) {
            // The answer is dropped, since nobody presses a button here; the pop at the end of the
            // loop closes the dialog.
            runDetached(MarketplaceInstallDialog::ask(
                window.page, installableApp(), list, catalogueModels()));
            name = u"marketplace-install-dialog"_s;
        } else if (which == u"key"_s) {
            runDetached(MarketplaceKeyDialog::show(
                window.page, u"sk-demo-3f9c2a7d41e08b56c1d2e3f4a5b6c7d8"_s, clipboard));
            name = u"marketplace-key-dialog"_s;
        } else if (which == u"manage"_s) {
            runDetached(MarketplaceManageDialog::ask(window.page, shared, usage));
            name = u"marketplace-manage-dialog"_s;
        } else {
            // Read from the window's own scope, so the confirm dialog's texts follow the language
            // of the row.
            const MarketplaceTexts texts = MarketplaceTexts::of(window.page);
            runDetached(MarketplaceConfirmDialog::ask(
                window.page,
                {texts.uninstallTitle(), texts.uninstallText(), texts.menuUninstall(), true}));
            name = u"marketplace-confirm-dialog"_s;
        }
        QTRY_VERIFY(window.find(name));
        // Gives the dialog time to settle and paint before it is grabbed.
        QTest::qWait(150);
        QVERIFY(window.window.grab().save(u"/tmp/shots/marketplace/dialog-"_s + which + u'-' + tag +
                                          u".png"_s));
        // Takes the dialog off the navigator while the window is still alive, so its task does not
        // stay open past the end of the round.
        window.navigator->pop();
        // Gives the event loop a turn, so that what the pop left queued runs before the window is
        // destroyed.
        QTest::qWait(0);
    }
}

// Starts an application object with widget support, which the dialogs need, and runs the test
// functions in the order they are declared.
QTEST_MAIN(TstMarketplaceDialogs)
#include "tst_marketplace_dialogs.moc"
