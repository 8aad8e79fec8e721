#include "core/app_clock.h"
#include "core/json.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/page/development_plugins_dialog_state.h"
#include "features/dev_agent/runtime/development_tool_runner.h"
#include "features/dev_agent/view/development_plugins_dialog.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"
#include "plugin_tools.h"
#include "support/await_task.h"
#include "support/button_drive.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <signal.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestDevelopmentPluginsDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void listingKeepsOneEntryPerId();
    void acceptedSources_data();
    void acceptedSources();
    void opensWithTheGivenTool_data();
    void opensWithTheGivenTool();
    void switchingWaitsForTheRefresh();
    void installAndRemoveByEveryWay_data();
    void installAndRemoveByEveryWay();
    void claudePluginsToggle();
    void keyboardKeepsItsRow();
    void marketplaceFieldClearedOnlyAfterSuccess();
    void refusedSourceRunsNothing();
    void accountChangeEndsTheRefresh();
    void failedRefreshKeepsTheListAndOffersRetry();
    void closeWaitsForACommand();
    void closingStopsThePreparation();
    void opensOnThePageNavigatorUntilClosed();
    void screenshots_data();
    void screenshots();

private:
    // The state with the fake tools as the prepared agents; calls go to m_prepared.
    std::unique_ptr<DevelopmentPluginsDialogState> makeState(DevelopmentPluginRuntime runtime,
                                                             bool chinese = false);
    DevelopmentAgent agentFor(DevelopmentPluginRuntime runtime) const
    {
        return m_tools->agent(runtime == DevelopmentPluginRuntime::Claude);
    }
    QString toolFolder(bool claude) const { return m_tools->toolFolder(claude); }
    void setBehaviour(bool claude, const QByteArray &behaviour) const
    {
        m_tools->setBehaviour(claude, behaviour);
    }
    QList<QWidget *> rows() const;
    QList<QToolButton *> buttons(const QString &name) const;
    QStringList rowIds() const;
    QStringList rowStates() const;
    void waitIdle(const DevelopmentPluginsDialogState &state) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PluginTools> m_tools;
    std::unique_ptr<ThemeScope> m_window;
    DevelopmentPluginsDialog *m_dialog = nullptr;
    QList<DevelopmentPluginRuntime> m_prepared;
    bool m_accountChanged = false;
    // When set, the preparation runs this hanging tool on the dialog's token first.
    bool m_prepareHangs = false;
    bool m_expectFailure = false;
};

void TestDevelopmentPluginsDialog::initTestCase()
{
    if (!PreparationTools::nodeInstalled())
        QSKIP("Node.js 22.13.0 is installed by scripts/install-test-node.sh");
}

void TestDevelopmentPluginsDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_tools = std::make_unique<PluginTools>(m_dir->path());
    m_window = std::make_unique<ThemeScope>();
    m_prepared.clear();
    m_accountChanged = false;
    m_prepareHangs = false;
    m_expectFailure = false;
}

void TestDevelopmentPluginsDialog::cleanup()
{
    m_window.reset();
    m_dialog = nullptr;
    m_tools.reset();
    m_dir.reset();
}

std::unique_ptr<DevelopmentPluginsDialogState>
TestDevelopmentPluginsDialog::makeState(DevelopmentPluginRuntime runtime, bool chinese)
{
    auto prepare =
        [this](DevelopmentPluginRuntime tool,
               DevelopmentRunCancellation &cancellation) -> QCoro::Task<DevelopmentAgent> {
        m_prepared.append(tool);
        if (m_prepareHangs) {
            PreparationTools::write(m_tools->machine.npm + u"/behaviour"_s, "hang");
            DevelopmentToolRunner::Options options;
            const QStringList arguments{m_tools->machine.npm + u"/npm-cli.js"_s, u"install"_s};
            QProcessEnvironment environment;
            QCoro::Task<DevelopmentToolRunner::Result> hanging =
                DevelopmentToolRunner::run(m_tools->machine.node(),
                                           arguments,
                                           &cancellation,
                                           environment,
                                           600s,
                                           options,
                                           AppClock::system());
            co_await std::move(hanging);
        }
        const DevelopmentAgent agent = agentFor(tool);
        co_return agent;
    };
    auto check = [this] {
        if (m_accountChanged)
            throw DevelopmentException(&DevAgentTexts::accountChanged);
    };
    auto state = std::make_unique<DevelopmentPluginsDialogState>(
        runtime, prepare, check, chinese, AppClock::system());
    m_dialog = new DevelopmentPluginsDialog(state.get());
    m_window->setChild(m_dialog);
    m_window->resize(DevelopmentPluginsDialog::kWidth, 640);
    m_window->show();
    state->open();
    return state;
}

QList<QWidget *> TestDevelopmentPluginsDialog::rows() const
{
    // The rows in the list's layout: those just laid out are shown a moment later, those
    // replaced are on their way out.
    QList<QWidget *> rows;
    QLayout *list = m_dialog->findChild<QWidget *>(u"development-plugins-rows"_s)->layout();
    for (int index = 0; index < list->count(); ++index) {
        if (QWidget *row = list->itemAt(index)->widget())
            rows.append(row);
    }
    return rows;
}

QList<QToolButton *> TestDevelopmentPluginsDialog::buttons(const QString &name) const
{
    QList<QToolButton *> found;
    const QList<QWidget *> all = rows();
    for (QWidget *row : all) {
        if (auto *button = row->findChild<QToolButton *>(name))
            found.append(button);
    }
    return found;
}

QStringList TestDevelopmentPluginsDialog::rowIds() const
{
    QStringList ids;
    const QList<QWidget *> all = rows();
    for (QWidget *row : all)
        ids.append(row->property("pluginId").toString());
    return ids;
}

QStringList TestDevelopmentPluginsDialog::rowStates() const
{
    QStringList states;
    const QList<QWidget *> all = rows();
    for (QWidget *row : all)
        states.append(row->findChild<QLabel *>(u"development-plugin-state"_s)->text());
    return states;
}

void TestDevelopmentPluginsDialog::waitIdle(const DevelopmentPluginsDialogState &state) const
{
    QTRY_VERIFY_WITH_TIMEOUT(!state.busy(), 20000);
    // Rows laid out just now are shown by a queued call.
    QCoreApplication::processEvents();
    // An operation that failed where none should says why.
    if (state.error() && !m_expectFailure)
        qWarning("plugin operation failed: %s", qPrintable(*state.error()));
}

void TestDevelopmentPluginsDialog::listingKeepsOneEntryPerId()
{
    const Json listing = Json::parse(R"({
        "installed": [{"pluginId": "a@m", "enabled": false}, {"id": "b@m", "enabled": true},
                      {"pluginId": null, "id": "c@m"}, {"name": "no id"}, {"pluginId": 7}, "text"],
        "available": [{"id": "a@m"}, {"pluginId": "d@m"}, {"pluginId": "d@m"}]
    })");
    const QList<DevelopmentPluginsDialogState::Plugin> plugins =
        DevelopmentPluginsDialogState::pluginsOf(listing);
    QStringList shown;
    for (const auto &plugin : plugins)
        shown << plugin.id + (plugin.installed ? u" installed"_s : u" available"_s) +
                     (plugin.enabled ? u" enabled"_s : QString());
    QCOMPARE(shown,
             (QStringList{u"a@m installed"_s,
                          u"b@m installed enabled"_s,
                          u"c@m installed"_s,
                          u"d@m available"_s}));
    QCOMPARE(JsonRead::string(plugins[1].entry, "pluginId"), u"b@m"_s);
    QVERIFY(plugins[3].entry["installed"] == Json(false));
}

void TestDevelopmentPluginsDialog::acceptedSources_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https with a host") << u"  https://git.example.com/market.git "_s << true;
    QTest::newRow("absolute folder") << u"/home/dev/market"_s << true;
    QTest::newRow("http") << u"http://git.example.com/market.git"_s << false;
    QTest::newRow("user information") << u"https://me:secret@git.example.com/m.git"_s << false;
    QTest::newRow("https without a host") << u"https:///market"_s << false;
    QTest::newRow("relative folder") << u"market/plugins"_s << false;
    QTest::newRow("empty") << u"   "_s << false;
    QTest::newRow("option") << u"--help"_s << false;
}

void TestDevelopmentPluginsDialog::acceptedSources()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    const std::optional<QString> source = DevelopmentPluginsDialogState::acceptedSource(text);
    QCOMPARE(source.has_value(), accepted);
    if (accepted)
        QCOMPARE(*source, text.trimmed());
}

void TestDevelopmentPluginsDialog::opensWithTheGivenTool_data()
{
    QTest::addColumn<DevelopmentPluginRuntime>("runtime");
    QTest::addColumn<QString>("checked");
    QTest::newRow("Codex") << DevelopmentPluginRuntime::Codex << u"codex"_s;
    QTest::newRow("Claude Code") << DevelopmentPluginRuntime::Claude << u"claude"_s;
}

void TestDevelopmentPluginsDialog::opensWithTheGivenTool()
{
    QFETCH(DevelopmentPluginRuntime, runtime);
    QFETCH(QString, checked);
    const auto state = makeState(runtime);
    // Busy from the opening: the bar shows, announced.
    QVERIFY(state->busy());
    auto *bar = m_dialog->findChild<QProgressBar *>(u"development-plugins-busy"_s);
    QVERIFY(bar->isVisibleTo(m_dialog));
    QCOMPARE(bar->accessibleName(), u"Updating plugins"_s);
    waitIdle(*state);
    QCOMPARE(m_prepared, QList<DevelopmentPluginRuntime>{runtime});
    QVERIFY(m_dialog->findChild<QPushButton *>(u"development-plugins-runtime-"_s + checked)
                ->isChecked());
    QCOMPARE(rowIds(), (QStringList{u"demo-tools@kestrin-demo"_s, u"lint-helper@kestrin-demo"_s}));
    QCOMPARE(rowStates(), (QStringList{u"Available to install"_s, u"Available to install"_s}));
    QCOMPARE(buttons(u"development-plugin-install"_s).size(), 2);
    QVERIFY(buttons(u"development-plugin-toggle"_s).isEmpty());
}

void TestDevelopmentPluginsDialog::switchingWaitsForTheRefresh()
{
    setBehaviour(false, "slow");
    const auto state = makeState(DevelopmentPluginRuntime::Codex);
    QPushButton *claude =
        m_dialog->findChild<QPushButton *>(u"development-plugins-runtime-claude"_s);
    QVERIFY(!claude->isEnabled());
    state->selectRuntime(DevelopmentPluginRuntime::Claude);
    QCOMPARE(state->runtime(), DevelopmentPluginRuntime::Codex);
    waitIdle(*state);
    QCOMPARE(rowIds().size(), 2);

    state->setSource(u"/somewhere"_s);
    QVERIFY(ButtonDrive::drive(claude, u"toggle action"_s));
    QTRY_COMPARE(state->runtime(), DevelopmentPluginRuntime::Claude);
    // Emptied at once, the field too, and the other tool prepared.
    QVERIFY(rowIds().isEmpty());
    QVERIFY(state->source().isEmpty());
    waitIdle(*state);
    QCOMPARE(m_prepared,
             (QList<DevelopmentPluginRuntime>{DevelopmentPluginRuntime::Codex,
                                              DevelopmentPluginRuntime::Claude}));
    QCOMPARE(m_dialog->findChild<QLabel *>(u"development-plugins-note"_s)->text(),
             u"Start a new Claude Code task with /plugin:skill to use an enabled plugin skill. "
             "Plugin hooks and MCP servers are off."_s);
}

void TestDevelopmentPluginsDialog::installAndRemoveByEveryWay_data()
{
    QTest::addColumn<QString>("way");
    for (const QString &way : ButtonDrive::pressWays())
        QTest::newRow(qPrintable(way)) << way;
}

void TestDevelopmentPluginsDialog::installAndRemoveByEveryWay()
{
    QFETCH(QString, way);
    const auto state = makeState(DevelopmentPluginRuntime::Codex);
    waitIdle(*state);
    QTRY_VERIFY_WITH_TIMEOUT(!buttons(u"development-plugin-install"_s).isEmpty(), 20000);
    QToolButton *install = buttons(u"development-plugin-install"_s).value(0);
    QCOMPARE(install->toolTip(), u"Install demo-tools@kestrin-demo"_s);
    QCOMPARE(install->accessibleName(), u"Install demo-tools@kestrin-demo"_s);
    QVERIFY(ButtonDrive::drive(install, way));
    QTRY_COMPARE_WITH_TIMEOUT(
        rowStates(), (QStringList{u"Installed and enabled"_s, u"Available to install"_s}), 20000);
    waitIdle(*state);
    QCOMPARE(rowIds(), (QStringList{u"demo-tools@kestrin-demo"_s, u"lint-helper@kestrin-demo"_s}));
    // Codex plugins have no toggle.
    QVERIFY(buttons(u"development-plugin-toggle"_s).isEmpty());
    QToolButton *uninstall = buttons(u"development-plugin-uninstall"_s).value(0);
    QCOMPARE(uninstall->toolTip(), u"Uninstall demo-tools@kestrin-demo"_s);
    QVERIFY(ButtonDrive::drive(uninstall, way));
    QTRY_COMPARE_WITH_TIMEOUT(
        rowStates(), (QStringList{u"Available to install"_s, u"Available to install"_s}), 20000);
    const QList<Json> calls =
        PreparationTools::jsonLines(m_tools->machine.agent + u"/calls.jsonl"_s);
    QStringList commands;
    for (const Json &call : calls)
        commands << JsonRead::stringList(call, "argv").join(u' ');
    QVERIFY(commands.contains(u"plugin add --json -- demo-tools@kestrin-demo"_s));
    QVERIFY(commands.contains(u"plugin remove --json -- demo-tools@kestrin-demo"_s));
}

void TestDevelopmentPluginsDialog::claudePluginsToggle()
{
    const auto state = makeState(DevelopmentPluginRuntime::Claude);
    waitIdle(*state);
    QTRY_VERIFY_WITH_TIMEOUT(!buttons(u"development-plugin-install"_s).isEmpty(), 20000);
    QTest::mouseClick(buttons(u"development-plugin-install"_s).value(0), Qt::LeftButton);
    waitIdle(*state);
    QToolButton *toggle = buttons(u"development-plugin-toggle"_s).value(0);
    QVERIFY(toggle);
    QCOMPARE(toggle->toolTip(), u"Disable demo-tools@kestrin-demo"_s);
    QVERIFY(ButtonDrive::drive(toggle, u"press action"_s));
    QTRY_COMPARE_WITH_TIMEOUT(rowStates().value(0), u"Installed and disabled"_s, 20000);
    waitIdle(*state);
    QCOMPARE(buttons(u"development-plugin-toggle"_s).value(0)->toolTip(),
             u"Enable demo-tools@kestrin-demo"_s);
    const QList<Json> calls = PreparationTools::jsonLines(toolFolder(true) + u"/calls.log"_s);
    QStringList commands;
    for (const Json &call : calls)
        commands << JsonRead::stringList(call, "argv").join(u' ');
    // Claude Code installs with "install".
    QVERIFY(commands.contains(u"plugin install --json -- demo-tools@kestrin-demo"_s));
    QVERIFY(commands.contains(u"plugin disable --json -- demo-tools@kestrin-demo"_s));
}

void TestDevelopmentPluginsDialog::keyboardKeepsItsRow()
{
    const auto state = makeState(DevelopmentPluginRuntime::Codex);
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_VERIFY_WITH_TIMEOUT(buttons(u"development-plugin-install"_s).size() == 2, 20000);
    QToolButton *install = buttons(u"development-plugin-install"_s).value(1);
    QVERIFY(ButtonDrive::drive(install, u"space key"_s));
    QTRY_VERIFY_WITH_TIMEOUT(buttons(u"development-plugin-uninstall"_s).size() == 1, 20000);
    waitIdle(*state);
    // The rebuilt row of the plugin has the focus, on its new button.
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QCOMPARE(focused->objectName(), u"development-plugin-uninstall"_s);
    QCOMPARE(focused->parentWidget()->property("pluginId").toString(),
             u"lint-helper@kestrin-demo"_s);
}

void TestDevelopmentPluginsDialog::marketplaceFieldClearedOnlyAfterSuccess()
{
    m_expectFailure = true;
    const auto state = makeState(DevelopmentPluginRuntime::Codex);
    waitIdle(*state);
    auto *field = m_dialog->findChild<QLineEdit *>(u"development-plugins-source"_s);
    setBehaviour(false, "offline");
    QTest::keyClicks(field, u"https://git.example.com/market.git"_s);
    QTest::keyClick(field, Qt::Key_Return);
    waitIdle(*state);
    QCOMPARE(field->text(), u"https://git.example.com/market.git"_s);
    QCOMPARE(*state->error(),
             u"Could not download the Codex plugin. Check the connection to the marketplace and "
             "try again."_s);
    setBehaviour(false, "");
    QVERIFY(ButtonDrive::drive(
        m_dialog->findChild<QPushButton *>(u"development-plugins-add-marketplace"_s),
        u"press action"_s));
    // A screen reader's press clicks a moment later.
    QTRY_COMPARE_WITH_TIMEOUT(state->error().value_or(u"none"_s), u"none"_s, 20000);
    waitIdle(*state);
    QCOMPARE(field->text(), QString());
}

void TestDevelopmentPluginsDialog::refusedSourceRunsNothing()
{
    m_expectFailure = true;
    const auto state = makeState(DevelopmentPluginRuntime::Codex);
    waitIdle(*state);
    const qsizetype before =
        PreparationTools::jsonLines(m_tools->machine.agent + u"/calls.jsonl"_s).size();
    state->setSource(u"http://git.example.com/market.git"_s);
    state->addMarketplace();
    QVERIFY(!state->busy());
    QCOMPARE(*state->error(), u"Enter an absolute folder path or an HTTPS Git URL."_s);
    QVERIFY(m_dialog->findChild<QLabel *>(u"development-plugins-error"_s)->isVisibleTo(m_dialog));
    QCOMPARE(PreparationTools::jsonLines(m_tools->machine.agent + u"/calls.jsonl"_s).size(),
             before);
}

void TestDevelopmentPluginsDialog::accountChangeEndsTheRefresh()
{
    m_expectFailure = true;
    const auto state = makeState(DevelopmentPluginRuntime::Codex);
    waitIdle(*state);
    m_accountChanged = true;
    QTRY_VERIFY_WITH_TIMEOUT(!buttons(u"development-plugin-install"_s).isEmpty(), 20000);
    QTest::mouseClick(buttons(u"development-plugin-install"_s).value(0), Qt::LeftButton);
    waitIdle(*state);
    QCOMPARE(*state->error(), u"Your account or workspace changed. Close and reopen plugins."_s);
    QVERIFY(PreparationTools::jsonLines(m_tools->machine.agent + u"/calls.jsonl"_s).size() == 1);
}

void TestDevelopmentPluginsDialog::failedRefreshKeepsTheListAndOffersRetry()
{
    m_expectFailure = true;
    const auto state = makeState(DevelopmentPluginRuntime::Codex);
    waitIdle(*state);
    setBehaviour(false, "unsupported");
    state->refresh();
    waitIdle(*state);
    QCOMPARE(rowIds().size(), 2);
    QCOMPARE(*state->error(),
             u"This Codex executable does not support plugin commands. Choose a newer executable "
             "and try again."_s);
    auto *retry = m_dialog->findChild<QPushButton *>(u"development-plugins-refresh"_s);
    QVERIFY(retry->isVisibleTo(m_dialog));
    QCOMPARE(retry->text(), u"Refresh plugins"_s);
    setBehaviour(false, "");
    QVERIFY(ButtonDrive::drive(retry, u"press action"_s));
    QTRY_COMPARE_WITH_TIMEOUT(state->error().value_or(u"none"_s), u"none"_s, 20000);
    waitIdle(*state);
    // The agent was prepared once.
    QCOMPARE(m_prepared.size(), 1);
}

void TestDevelopmentPluginsDialog::closeWaitsForACommand()
{
    const auto state = makeState(DevelopmentPluginRuntime::Codex);
    waitIdle(*state);
    auto *close = m_dialog->findChild<QPushButton *>(u"development-plugins-close"_s);
    QVERIFY(close->isEnabled());
    setBehaviour(false, "slow");
    state->install(u"demo-tools@kestrin-demo"_s);
    QVERIFY(!close->isEnabled());
    QVERIFY(!state->canClose());
    waitIdle(*state);
    QVERIFY(close->isEnabled());
}

void TestDevelopmentPluginsDialog::closingStopsThePreparation()
{
    m_prepareHangs = true;
    const auto state = makeState(DevelopmentPluginRuntime::Codex);
    QTRY_VERIFY_WITH_TIMEOUT(!m_tools->machine.npmCalls().isEmpty(), 10000);
    const qint64 pid = JsonRead::integer(m_tools->machine.npmCalls().value(0), "pid");
    // A preparation without command words may be closed.
    auto *close = m_dialog->findChild<QPushButton *>(u"development-plugins-close"_s);
    QVERIFY(close->isEnabled());
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(state->closed());
    QTRY_VERIFY_WITH_TIMEOUT(::kill(static_cast<pid_t>(pid), 0) != 0, 5000);
    QTest::qWait(100);
    // Nothing was listed after the close.
    QVERIFY(PreparationTools::jsonLines(m_tools->machine.agent + u"/calls.jsonl"_s).isEmpty());
}

void TestDevelopmentPluginsDialog::opensOnThePageNavigatorUntilClosed()
{
    auto *navigator = new AppNavigator;
    m_window->setChild(navigator);
    auto *page = new QWidget;
    navigator->push(AppRoute::page(page));
    m_window->resize(900, 700);
    m_window->show();
    DevelopmentPluginsDialogState state(
        DevelopmentPluginRuntime::Codex,
        [this](DevelopmentPluginRuntime tool,
               DevelopmentRunCancellation &) -> QCoro::Task<DevelopmentAgent> {
            m_prepared.append(tool);
            const DevelopmentAgent agent = agentFor(tool);
            co_return agent;
        },
        [] {},
        false,
        AppClock::system());
    QCoro::Task<> shown = DevelopmentPluginsDialog::show(page, &state);
    QTRY_VERIFY(m_window->findChild<DevelopmentPluginsDialog *>());
    auto *dialog = m_window->findChild<DevelopmentPluginsDialog *>();
    QCOMPARE(dialog->width(), DevelopmentPluginsDialog::kWidth);
    waitIdle(state);
    QCOMPARE(m_prepared.size(), 1);
    // Neither Escape nor a click beside it closes it.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(50);
    QVERIFY(!state.closed());
    QVERIFY(m_window->findChild<DevelopmentPluginsDialog *>());
    QVERIFY(ButtonDrive::drive(dialog->findChild<QPushButton *>(u"development-plugins-close"_s),
                               u"press action"_s));
    awaitTask(std::move(shown), 10000);
    QVERIFY(state.closed());
    QTRY_VERIFY(!m_window->findChild<DevelopmentPluginsDialog *>());
}

void TestDevelopmentPluginsDialog::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("light en") << false << false;
    QTest::newRow("dark en") << true << false;
    QTest::newRow("light zh") << false << true;
    QTest::newRow("dark zh") << true << true;
}

void TestDevelopmentPluginsDialog::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    const VantleAppTheme theme =
        VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light);
    theme.applyTo(*qApp);
    m_window->setTheme(theme);
    const auto state = makeState(DevelopmentPluginRuntime::Claude, chinese);
    waitIdle(*state);
    QTRY_VERIFY_WITH_TIMEOUT(!buttons(u"development-plugin-install"_s).isEmpty(), 20000);
    QTest::mouseClick(buttons(u"development-plugin-install"_s).value(0), Qt::LeftButton);
    waitIdle(*state);
    state->setSource(u"relative/folder"_s);
    state->addMarketplace();
    QTest::qWait(50);
    const QString expected = chinese ? u"已安装并启用"_s : u"Installed and enabled"_s;
    QCOMPARE(rowStates().value(0), expected);
    const QImage shot = m_window->grab().toImage();
    QDir().mkpath(u"/tmp/shots/dev_agent"_s);
    QVERIFY(shot.save(u"/tmp/shots/dev_agent/plugins-dialog-%1-%2.png"_s.arg(
        dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s)));
}

QTEST_MAIN(TestDevelopmentPluginsDialog)
#include "tst_development_plugins_dialog.moc"
