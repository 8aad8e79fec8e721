/*
 * Checks how raw model data is made readable: names built from identifiers, catalogue answers of
 * varying shape, and short labels for types and context sizes. Most tests are tables or direct
 * calls to functions that depend only on their arguments. catalogueRequest alone goes through the
 * fake service, and shows that the steps join up: a model is fetched, read and given its display
 * name.
 */
#include "developer_docs_fixture.h"

#include "features/developer/developer_model_list_model.h"
#include "features/developer/developer_service.h"
#include "features/developer/models/developer_model_names.h"

#include "support/await_task.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestDeveloperModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesFromIdentifiers_data();
    void namesFromIdentifiers();
    void namesWithADisplayText_data();
    void namesWithADisplayText();
    void looksLikeIdentifier();
    void catalogueAnswers();
    void catalogueRequest();
    void compactNumbers_data();
    void compactNumbers();
    void typeLabels();
};

// Provider and region prefixes are dropped, and so is a tail made of a date and a version. A dash
// between two digits becomes a point and other separators become spaces, so
// "us.anthropic.claude-3-7-sonnet-20250219-v1:0" ends up as "Claude 3.7 Sonnet". Words get a
// capital first letter, while known ones have a fixed form such as GPT, GLM, SDXL or DeepSeek.
void TestDeveloperModels::namesFromIdentifiers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bedrock claude")
        << u"anthropic.claude-3-5-sonnet-20240620-v1:0"_s << u"Claude 3.5 Sonnet"_s;
    QTest::newRow("region prefix")
        << u"us.anthropic.claude-3-7-sonnet-20250219-v1:0"_s << u"Claude 3.7 Sonnet"_s;
    QTest::newRow("gpt") << u"gpt-4o-mini"_s << u"GPT 4o Mini"_s;
    QTest::newRow("deepseek") << u"deepseek-chat"_s << u"DeepSeek Chat"_s;
    QTest::newRow("routed") << u"openai/gpt-4.1"_s << u"GPT 4.1"_s;
    QTest::newRow("glm") << u"glm-4.5"_s << u"GLM 4.5"_s;
    QTest::newRow("sdxl") << u"sdxl-turbo"_s << u"SDXL Turbo"_s;
    QTest::newRow("embedding") << u"text-embedding-3-large"_s << u"Text Embedding 3 Large"_s;
    // A version without a date before it stays. The 1 has already been used for "3.1", so the dash
    // before "70b" becomes a space.
    QTest::newRow("llama") << u"meta.llama3-1-70b-instruct-v1:0"_s
                           << u"Llama3.1 70b Instruct V1:0"_s;
    // A date without a version after it is not removed, and as it follows a digit it is joined
    // with a point.
    QTest::newRow("date without version")
        << u"claude-sonnet-4-20250514"_s << u"Claude Sonnet 4.20250514"_s;
    // A digit that ended one pair cannot start the next: 1 and 2 are joined, which leaves the 3 on
    // its own.
    QTest::newRow("points without overlap") << u"1.2.3"_s << u"1.2 3"_s;
    QTest::newRow("separators only") << u"---"_s << QString();
    QTest::newRow("blank") << u"  "_s << QString();
    QTest::newRow("separators without overlap") << u"v1-2-3"_s << u"V1.2 3"_s;
    // The no-break space and the em space count as white space too: they are trimmed at the ends
    // and leave a single plain space inside.
    QTest::newRow("javascript white space") << u"\u00a0gpt\u2003-4o\u00a0"_s << u"GPT 4o"_s;
}

// Display text and provider are empty, so the result rests on the name alone.
void TestDeveloperModels::namesFromIdentifiers()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(developerModelDisplayName(QString(), name, QString()), expected);
}

// A display text equal to the name, once trimmed, is formatted like an identifier. One that
// differs, even only in case as "GPT-4o" does, is kept as written.
void TestDeveloperModels::namesWithADisplayText_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("expected");
    QTest::newRow("same as name") << u"gpt-4o"_s << u"gpt-4o"_s << QString() << u"GPT 4o"_s;
    QTest::newRow("differs from name") << u"GPT-4o"_s << u"gpt-4o"_s << QString() << u"GPT-4o"_s;
    QTest::newRow("readable") << u"Claude 3.5 Sonnet"_s << u"claude-3-5-sonnet"_s << QString()
                              << u"Claude 3.5 Sonnet"_s;
    // The "OpenRouter / " head is removed even though no provider is given, and the rest is then
    // formatted as an identifier. The name plays no part in this result.
    QTest::newRow("routing provider") << u"OpenRouter / anthropic/claude-3.5-sonnet"_s << u"any"_s
                                      << QString() << u"Claude 3.5 Sonnet"_s;
    // A head is also removed when it matches the provider regardless of case. In the next row
    // "Other" is not the provider "google", so the text stays whole.
    QTest::newRow("own provider") << u"Google / Gemini 2.5 Pro"_s << u"gemini-2.5-pro"_s
                                  << u"google"_s << u"Gemini 2.5 Pro"_s;
    QTest::newRow("other head") << u"Other / gpt-4o"_s << u"gpt-4o"_s << u"google"_s
                                << u"Other / gpt-4o"_s;
    QTest::newRow("padded") << u"  gpt-4o "_s << u"gpt-4o"_s << QString() << u"GPT 4o"_s;
}

void TestDeveloperModels::namesWithADisplayText()
{
    QFETCH(QString, display);
    QFETCH(QString, name);
    QFETCH(QString, provider);
    QFETCH(QString, expected);
    QCOMPARE(developerModelDisplayName(display, name, provider), expected);
}

// A separator such as a point, underscore or dash is required, and white space anywhere rules the
// text out, including an em space at the very end.
void TestDeveloperModels::looksLikeIdentifier()
{
    using DeveloperModelNames::looksLikeIdentifier;
    QVERIFY(looksLikeIdentifier(u"a.b"_s));
    QVERIFY(looksLikeIdentifier(u"a_b"_s));
    QVERIFY(!looksLikeIdentifier(u"ab"_s));
    QVERIFY(!looksLikeIdentifier(u"a-b c"_s));
    QVERIFY(!looksLikeIdentifier(u"a-b\u2003"_s));
}

// An object without "models", a "models" value that is not a list, and a bare text all give an
// empty catalogue instead of an error. A list is accepted on its own as well as inside "models".
void TestDeveloperModels::catalogueAnswers()
{
    QVERIFY(DeveloperService::readCatalogue(Json::object()).isEmpty());
    QVERIFY(DeveloperService::readCatalogue({{"models", {{"a", 1}}}}).isEmpty());
    QVERIFY(DeveloperService::readCatalogue(Json("x")).isEmpty());
    const QList<DeveloperModelInfo> models = DeveloperService::readCatalogue(
        Json::array({{{"name", nullptr}, {"model", "m-1"}},
                     {{"id", 42}},
                     {{"label", "nothing"}},
                     7,
                     {{"name", "img"}, {"type", "IMAGE"}, {"max_tokens", "2000"}},
                     {{"name", "ctx"}, {"maxTokens", 12.5}, {"model_type", ""}}}));
    // Of the six entries, the one with only a label and the bare 7 have nothing to serve as a name
    // and are dropped. The indexes below therefore skip them: at(2) is "img" and at(3) is "ctx".
    QCOMPARE(models.size(), 4);
    // A null name is passed over in favour of "model"; in the next entry the numeric id 42 becomes
    // the text "42".
    QCOMPARE(models.at(0).name, u"m-1"_s);
    QCOMPARE(models.at(0).modelType, u"chat"_s);
    QCOMPARE(models.at(1).name, u"42"_s);
    // The type keeps the case it was sent in. A missing or empty type becomes "chat".
    QCOMPARE(models.at(2).modelType, u"IMAGE"_s);
    QCOMPARE(models.at(2).maxTokens, 2000);
    // The limit is accepted under either spelling, as number or text, and 12.5 is rounded to 13.
    QCOMPARE(models.at(3).maxTokens, 13);
    QCOMPARE(models.at(3).modelType, u"chat"_s);
}

void TestDeveloperModels::catalogueRequest()
{
    DeveloperDocsFixture fixture;
    DeveloperService service(*fixture.client);
    fixture.service.route(
        "GET",
        "/api/models",
        FakeResponse::json({{"models", Json::array({{{"name", "gpt-4o-mini"}}})}}));
    const QList<DeveloperModelInfo> models = awaitTask(service.loadModels());
    QCOMPARE(models.size(), 1);
    // The answer has no display text, so the reader derives one from the name.
    QCOMPARE(models.at(0).displayName, u"GPT 4o Mini"_s);
    const RecordedRequest request = fixture.service.lastRequest();
    // The whole target is compared, so a query parameter added to the request would fail here.
    QCOMPARE(request.target, "/api/models");
}

// Only exact multiples are shortened: 160000 becomes "160K", but 131072 is shown in full because
// "131K" would hide the remainder. An exact million uses M rather than "1000K".
void TestDeveloperModels::compactNumbers_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("160000") << qint64(160000) << u"160K"_s;
    QTest::newRow("1000000") << qint64(1000000) << u"1M"_s;
    QTest::newRow("131072") << qint64(131072) << u"131072"_s;
    QTest::newRow("1048576") << qint64(1048576) << u"1048576"_s;
    QTest::newRow("999") << qint64(999) << u"999"_s;
    QTest::newRow("200000") << qint64(200000) << u"200K"_s;
}

void TestDeveloperModels::compactNumbers()
{
    QFETCH(qint64, n);
    QTEST(DeveloperModelListModel::compactNumber(n), "expected");
}

// Types are matched regardless of case, and an unknown one such as "audio" is labelled as a chat
// model. The flag selects the Chinese wording. A context size of 0 gives an empty label instead of
// "0 context".
void TestDeveloperModels::typeLabels()
{
    QCOMPARE(DeveloperModelListModel::typeLabel(u"IMAGE"_s, false), u"Image model"_s);
    QCOMPARE(DeveloperModelListModel::typeLabel(u"video"_s, false), u"Video model"_s);
    QCOMPARE(DeveloperModelListModel::typeLabel(u"Embedding"_s, false), u"Embedding model"_s);
    QCOMPARE(DeveloperModelListModel::typeLabel(u"audio"_s, false), u"Chat model"_s);
    QCOMPARE(DeveloperModelListModel::contextLabel(200000, false), u"200K context"_s);
    QCOMPARE(DeveloperModelListModel::contextLabel(0, false), QString());
    QCOMPARE(DeveloperModelListModel::contextLabel(200000, true), u"\u4e0a\u4e0b\u6587 200K"_s);
}

// Nothing here draws anything, so the main function without a GUI suffices.
QTEST_GUILESS_MAIN(TestDeveloperModels)
#include "tst_developer_models.moc"
