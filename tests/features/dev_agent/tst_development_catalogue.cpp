/*
 * Checks DevelopmentCatalogue purely in memory: how it is filled from a JSON result, how the Codex
 * and Claude model lists are merged, which default model wins and which runtime a request leads
 * to. The last test covers the command-line settings built for Codex by
 * developmentCodexConfigArguments. The rule shared by merging and runtime choice is that an id
 * found in both lists belongs to Claude, so a change to one of them must keep the other in step.
 */
#include "features/dev_agent/runtime/development_catalogue.h"
#include "features/dev_agent/runtime/development_codex_config.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Models = DevelopmentCatalogue::Models;

class TestDevelopmentCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheResult();
    void claudeEntryTakesOverTheSameId();
    void defaultModel_data();
    void defaultModel();
    void runtimeChoice_data();
    void runtimeChoice();
    void codexConfigItems();
};

// The entry "bad" has a number where a label belongs and must be dropped without spoiling the rest
// of the list. A null default is read as no default.
void TestDevelopmentCatalogue::readsTheResult()
{
    const Json result =
        *parseJson("{\"credential\":\"/w/kestrin-task-credential.mjs\","
                   "\"codexModels\":{\"gpt-b\":\"GPT B\",\"gpt-a\":\"GPT A\",\"bad\":7},"
                   "\"claudeModels\":{\"sonnet\":\"Sonnet\"},\"codexDefault\":\"gpt-b\","
                   "\"claudeDefault\":null}");
    const DevelopmentCatalogue catalogue = DevelopmentCatalogue::fromResult(result);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(catalogue.codexModels, (Models{{u"gpt-b"_s, u"GPT B"_s}, {u"gpt-a"_s, u"GPT A"_s}}));
    QCOMPARE(catalogue.claudeModels, (Models{{u"sonnet"_s, u"Sonnet"_s}}));
    QCOMPARE(catalogue.codexDefault, std::optional<QString>(u"gpt-b"_s));
    QCOMPARE(catalogue.claudeDefault, std::nullopt);
}

void TestDevelopmentCatalogue::claudeEntryTakesOverTheSameId()
{
    const DevelopmentCatalogue catalogue{
        .codexModels = {{u"a"_s, u"A (Codex)"_s}, {u"shared"_s, u"Shared (Codex)"_s}},
        .claudeModels = {{u"shared"_s, u"Shared (Claude)"_s}, {u"c"_s, u"C"_s}},
    };
    // "shared" stands in both lists and must come out once, with the Claude label.
    QCOMPARE(
        catalogue.merged(),
        (Models{{u"a"_s, u"A (Codex)"_s}, {u"shared"_s, u"Shared (Claude)"_s}, {u"c"_s, u"C"_s}}));
    // The shared id counts as a Claude id as well, which agrees with the "id in both catalogues"
    // row of runtimeChoice.
    QCOMPARE(catalogue.claudeIds(), (QSet<QString>{u"shared"_s, u"c"_s}));
}

void TestDevelopmentCatalogue::defaultModel_data()
{
    QTest::addColumn<std::optional<QString>>("codexDefault");
    QTest::addColumn<std::optional<QString>>("claudeDefault");
    QTest::addColumn<QString>("expected");

    QTest::newRow("codex first") << std::optional<QString>(u"gpt"_s)
                                 << std::optional<QString>(u"sonnet"_s) << u"gpt"_s;
    QTest::newRow("claude when no codex")
        << std::optional<QString>() << std::optional<QString>(u"sonnet"_s) << u"sonnet"_s;
    // With neither default set the answer is an empty string, not an optional.
    QTest::newRow("none") << std::optional<QString>() << std::optional<QString>() << QString();
}

void TestDevelopmentCatalogue::defaultModel()
{
    QFETCH(std::optional<QString>, codexDefault);
    QFETCH(std::optional<QString>, claudeDefault);
    QFETCH(QString, expected);
    // The model lists stay empty here, so a default is returned without being looked up in them.
    const DevelopmentCatalogue catalogue{.codexDefault = codexDefault,
                                         .claudeDefault = claudeDefault};
    QCOMPARE(catalogue.defaultModel(), expected);
}

// The last column is the expected answer of choosesClaude. A forced runtime comes first, then the
// requested model, then the default model.
void TestDevelopmentCatalogue::runtimeChoice_data()
{
    using Runtime = std::optional<DevelopmentPluginRuntime>;
    QTest::addColumn<bool>("withCodex");
    QTest::addColumn<Runtime>("pluginRuntime");
    QTest::addColumn<std::optional<QString>>("requested");
    QTest::addColumn<bool>("claude");

    // No requested model, so the choice falls to the catalogue's default.
    const std::optional<QString> none;
    QTest::newRow("default codex model") << true << Runtime() << none << false;
    // Without Codex the only default left is "sonnet", a Claude id, so the answer turns to true.
    QTest::newRow("default claude model without codex") << false << Runtime() << none << true;
    QTest::newRow("requested claude model beside codex")
        << true << Runtime() << std::optional<QString>(u"sonnet"_s) << true;
    QTest::newRow("id in both catalogues")
        << true << Runtime() << std::optional<QString>(u"shared"_s) << true;
    QTest::newRow("requested codex model")
        << true << Runtime() << std::optional<QString>(u"gpt"_s) << false;
    // The forced runtime wins even though "gpt" is listed only for Codex; the next row shows the
    // reverse.
    QTest::newRow("forced claude over a codex model")
        << true << Runtime(DevelopmentPluginRuntime::Claude) << std::optional<QString>(u"gpt"_s)
        << true;
    QTest::newRow("forced codex over a claude model")
        << true << Runtime(DevelopmentPluginRuntime::Codex) << std::optional<QString>(u"sonnet"_s)
        << false;
}

void TestDevelopmentCatalogue::runtimeChoice()
{
    QFETCH(bool, withCodex);
    QFETCH(std::optional<DevelopmentPluginRuntime>, pluginRuntime);
    QFETCH(std::optional<QString>, requested);
    QFETCH(bool, claude);
    // Starts with Claude models only. The Codex list and default are added when the row asks for
    // them, and both lists then hold "shared".
    DevelopmentCatalogue catalogue{
        .claudeModels = {{u"sonnet"_s, u"Sonnet"_s}, {u"shared"_s, u"Shared"_s}},
        .claudeDefault = u"sonnet"_s,
    };
    if (withCodex) {
        catalogue.codexModels = {{u"gpt"_s, u"GPT"_s}, {u"shared"_s, u"Shared"_s}};
        catalogue.codexDefault = u"gpt"_s;
    }
    QCOMPARE(catalogue.choosesClaude(pluginRuntime, requested), claude);
}

// The quotes in the catalogue path show the escaping: a value is wrapped in double quotes and
// inner quotes get a backslash, so "x" becomes \"x\" in the argument. The C++ literals below add a
// second layer of backslashes on top.
void TestDevelopmentCatalogue::codexConfigItems()
{
    const QStringList arguments =
        developmentCodexConfigArguments(u"gpt-5"_s,
                                        u"/w/models \"x\".json"_s,
                                        u"https://api.example"_s,
                                        u"/opt/node/bin/node"_s,
                                        u"/w/kestrin-task-credential.mjs"_s);
    // Nine settings, each preceded by its own "-c" argument, make 18. "/api/v1" is appended to the
    // given base address, the credential script is passed as a one-element list, and the time-out
    // is a bare number without quotes.
    QCOMPARE(arguments.size(), 18);
    QCOMPARE(arguments,
             (QStringList{
                 u"-c"_s,
                 u"model_provider=\"kestrin\""_s,
                 u"-c"_s,
                 u"model=\"gpt-5\""_s,
                 u"-c"_s,
                 u"model_catalog_json=\"/w/models \\\"x\\\".json\""_s,
                 u"-c"_s,
                 u"model_providers.kestrin.name=\"KESTRIN Gateway\""_s,
                 u"-c"_s,
                 u"model_providers.kestrin.base_url=\"https://api.example/api/v1\""_s,
                 u"-c"_s,
                 u"model_providers.kestrin.wire_api=\"responses\""_s,
                 u"-c"_s,
                 u"model_providers.kestrin.auth.command=\"/opt/node/bin/node\""_s,
                 u"-c"_s,
                 u"model_providers.kestrin.auth.args=[\"/w/kestrin-task-credential.mjs\"]"_s,
                 u"-c"_s,
                 u"model_providers.kestrin.auth.timeout_ms=5000"_s,
             }));
}

// Nothing here needs an event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestDevelopmentCatalogue)
#include "tst_development_catalogue.moc"
