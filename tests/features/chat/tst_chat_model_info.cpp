/*
 * Checks how a model's JSON entry becomes the name, provider, category and flags shown to the
 * user, and how models are grouped for a list. Nearly all of it goes through
 * ChatModelInfo::fromJson, mostly with tables whose rows each isolate one rule or one conflict
 * between two rules. groupModels then works on the parsed category, and ChatJson::intValue is
 * tested on its own. Mistyped values fall through to the next source or to a default.
 */
#include "features/chat/chat_model_info.h"
#include "features/chat/model_group.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

Json parsed(const char *text)
{
    return Json::parse(text);
}

} // namespace

class TestChatModelInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void humanizedNames_data();
    void humanizedNames();
    void providerKeys_data();
    void providerKeys();
    void categoryAndType_data();
    void categoryAndType();
    void identifierFallsThroughMistypedKeys();
    void autoFreeModel();
    void flagsAndImageInput_data();
    void flagsAndImageInput();
    void groupsByCategory();
    void intValue_data();
    void intValue();
};

void TestChatModelInfo::humanizedNames_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected");
    // The region and vendor prefixes go, and the hyphen between two digits becomes a dot:
    // "claude-3-5-haiku" reads as 3.5.
    QTest::newRow("routing prefixes")
        << u"us.anthropic.claude-3-5-haiku"_s << u"Claude 3.5 Haiku"_s;
    QTest::newRow("after the last slash") << u"openai/gpt-4o-mini"_s << u"GPT 4o Mini"_s;
    QTest::newRow("version joined") << u"claude-sonnet-4-5"_s << u"Claude Sonnet 4.5"_s;
    // A dot between two digits belongs to a version and stays, whereas a dot next to a letter
    // separates words, as in the "large.v2" row.
    QTest::newRow("dotted version kept") << u"gemini-2.5-flash"_s << u"Gemini 2.5 Flash"_s;
    QTest::newRow("acronym table") << u"deepseek-chat"_s << u"DeepSeek Chat"_s;
    // The join looks only at digits around a hyphen, not at meaning, so "3-235b" becomes "3.235b".
    // This row fixes that result.
    QTest::newRow("first digit pair only") << u"qwen3-235b-a22b"_s << u"Qwen3.235b A22b"_s;
    // One join per name: 3 and 5 become 3.5, and the 7 stays a word of its own.
    QTest::newRow("three digits joined once") << u"model-3-5-7"_s << u"Model 3.5 7"_s;
    QTest::newRow("dot beside a letter") << u"eu.mistral.large.v2"_s << u"Large V2"_s;
    // "meta." is stripped only as a leading prefix; behind "foo" it is an ordinary word.
    QTest::newRow("prefix only at the start") << u"foo.meta.llama"_s << u"Foo Meta Llama"_s;
    QTest::newRow("runs of separators") << u"  sdxl__turbo--hd  "_s << u"SDXL Turbo HD"_s;
    // No words remain after splitting, so the raw id is shown rather than an empty name.
    QTest::newRow("only separators keeps the id") << u"--"_s << u"--"_s;
}

void TestChatModelInfo::humanizedNames()
{
    QFETCH(QString, id);
    QFETCH(QString, expected);
    Json entry = Json::object();
    // With neither a label nor a display name in the entry, the shown name has to be derived from
    // the id.
    entry["name"] = id;
    QCOMPARE(ChatModelInfo::fromJson(entry).displayName, expected);
}

void TestChatModelInfo::providerKeys_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("expected");
    // The name alone would give anthropic, so this row shows that the configured key is asked
    // first.
    QTest::newRow("logo key wins, lower-cased")
        << uR"({"name":"claude-3","provider_config":{"logo_key":"OpenAI"}})"_s << u"openai"_s;
    QTest::newRow("empty logo key ignored")
        << uR"({"name":"claude-3","provider_config":{"logo_key":""}})"_s << u"anthropic"_s;
    QTest::newRow("gpt") << uR"({"name":"gpt-4o"})"_s << u"openai"_s;
    QTest::newRow("o series") << uR"({"name":"o3-mini"})"_s << u"openai"_s;
    QTest::newRow("o series after a hyphen") << uR"({"name":"my-o1"})"_s << u"openai"_s;
    // "alibaba" is also the start of "alibabacloud", yet it maps to qwen, so the two must be kept
    // apart.
    QTest::newRow("provider alibaba before alibabacloud")
        << uR"({"name":"some-model","provider":"alibaba"})"_s << u"qwen"_s;
    QTest::newRow("wan") << uR"({"name":"wan2.1-t2v"})"_s << u"alibabacloud"_s;
    // The bare word is not enough for stability; the next row shows that a suffix after the hyphen
    // is.
    QTest::newRow("sdxl alone is generic") << uR"({"name":"sdxl"})"_s << u"generic"_s;
    QTest::newRow("sdxl with a suffix") << uR"({"name":"sdxl-turbo"})"_s << u"stability"_s;
    // The part before the slash still counts for the provider, although the display name drops it.
    QTest::newRow("zai as a word") << uR"({"name":"zai-org/x"})"_s << u"zai"_s;
    QTest::newRow("glm") << uR"({"name":"glm-4"})"_s << u"zai"_s;
    // "ollama" contains "llama", so it has to be recognized before the rule that gives meta in the
    // next row.
    QTest::newRow("ollama") << uR"({"name":"ollama-phi"})"_s << u"ollama"_s;
    QTest::newRow("llama") << uR"({"name":"llama-3-70b"})"_s << u"meta"_s;
    QTest::newRow("ray") << uR"({"name":"ray-2"})"_s << u"luma"_s;
    QTest::newRow("xai domain") << uR"({"name":"m","provider":"x.ai"})"_s << u"xai"_s;
    QTest::newRow("bailian") << uR"({"name":"m","provider":"dashscope"})"_s << u"alibabacloud"_s;
    QTest::newRow("nothing") << uR"({"name":"mystery"})"_s << u"generic"_s;
}

void TestChatModelInfo::providerKeys()
{
    QFETCH(QString, entry);
    QFETCH(QString, expected);
    QCOMPARE(ChatModelInfo::fromJson(Json::parse(entry.toStdString())).providerKey, expected);
}

void TestChatModelInfo::categoryAndType_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("modelType");
    // Category text is trimmed and lower-cased before it is matched.
    QTest::newRow("category in any case")
        << uR"({"category":" Coding "})"_s << u"coding"_s << u""_s;
    // "chat" is not a known category, so the model type is tried in its place and fills both
    // fields.
    QTest::newRow("type when the category is not known")
        << uR"({"category":"chat","model_type":"image"})"_s << u"image"_s << u"image"_s;
    QTest::newRow("neither") << uR"({})"_s << u"general"_s << u""_s;
    // An unknown type does not become a category, which stays general, but it is still kept as the
    // type, in trimmed lower case.
    QTest::newRow("other type passes through")
        << uR"({"model_type":" Reranker "})"_s << u"general"_s << u"reranker"_s;
    QTest::newRow("blank type is none") << uR"({"model_type":"  "})"_s << u"general"_s << u""_s;
}

void TestChatModelInfo::categoryAndType()
{
    QFETCH(QString, entry);
    QFETCH(QString, category);
    QFETCH(QString, modelType);
    const ChatModelInfo info = ChatModelInfo::fromJson(Json::parse(entry.toStdString()));
    QCOMPARE(info.category, category);
    // A missing type is compared as empty text, which is why the rows without a type expect "".
    QCOMPARE(info.modelType.value_or(QString()), modelType);
}

void TestChatModelInfo::identifierFallsThroughMistypedKeys()
{
    QCOMPARE(ChatModelInfo::fromJson(parsed(R"({"model":"m-1"})")).id, u"m-1"_s);
    // A number under "name" is skipped, not converted, and the search moves on to the next key.
    QCOMPARE(ChatModelInfo::fromJson(parsed(R"({"name":5,"id":"m-2"})")).id, u"m-2"_s);
    QCOMPARE(ChatModelInfo::fromJson(parsed(R"({"name":null})")).id, u""_s);
    // The numeric label is passed over for display_name, which in turn wins over a name derived
    // from "gpt-4o".
    const ChatModelInfo labelled =
        ChatModelInfo::fromJson(parsed(R"({"name":"gpt-4o","label":7,"display_name":"Four"})"));
    QCOMPARE(labelled.displayName, u"Four"_s);
}

void TestChatModelInfo::autoFreeModel()
{
    // This one id has a fixed name and no image input, so both the label and the modalities given
    // here must be ignored.
    const ChatModelInfo info = ChatModelInfo::fromJson(parsed(
        R"({"name":"kestrin-auto-free","label":"Something",
            "provider_config":{"modalities":{"input":["image"]}}})"));
    QCOMPARE(info.displayName, u"Auto (Free)"_s);
    QVERIFY(!info.supportsImageInput);
}

void TestChatModelInfo::flagsAndImageInput_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<bool>("flagship");
    QTest::addColumn<bool>("images");
    QTest::addColumn<bool>("unavailable");
    // The text "true" counts for is_default in any case and with spaces around it, but not for
    // unavailable, which takes a real boolean, as the third row shows.
    QTest::newRow("text TRUE with spaces")
        << uR"({"is_default":" TRUE ","unavailable":"true"})"_s << true << false << false << false;
    QTest::newRow("number 1 is false")
        << uR"({"is_default":1,"flagship":1})"_s << false << false << false << false;
    // A false flag at the top level does not block the provider configuration: true in either
    // place is enough. " Image " is trimmed and lower-cased like the other names.
    QTest::newRow("from the provider configuration") << uR"({"is_default":false,"unavailable":true,
               "provider_config":{"is_default":true,"flagship":"true",
                                  "modalities":{"input":["text"," Image "]}}})"_s
                                                     << true << true << true << true;
    QTest::newRow("modalities input not a list")
        << uR"({"provider_config":{"modalities":{"input":"image"}}})"_s << false << false << false
        << false;
}

void TestChatModelInfo::flagsAndImageInput()
{
    QFETCH(QString, entry);
    const ChatModelInfo info = ChatModelInfo::fromJson(Json::parse(entry.toStdString()));
    // QTEST fetches the named column of the current row and compares it with the value.
    QTEST(info.isDefault, "isDefault");
    QTEST(info.flagship, "flagship");
    QTEST(info.supportsImageInput, "images");
    QTEST(info.unavailable, "unavailable");
}

void TestChatModelInfo::groupsByCategory()
{
    const auto model = [](const char *id, const char *category) {
        Json entry = Json::object();
        entry["name"] = id;
        entry["category"] = category;
        return ChatModelInfo::fromJson(entry);
    };
    // The image model comes first on purpose: general must still lead the groups, which shows that
    // the order does not follow the input.
    const QList<ChatModelInfo> models = {
        model("a", "image"), model("b", "general"), model("c", "general"), model("d", "video")};
    const QList<ModelGroup> groups = groupModels(models);
    QCOMPARE(groups.size(), 3);
    QCOMPARE(groups[0].category, u"general"_s);
    // Inside a group the models keep their input order.
    QCOMPARE(groups[0].models, (QList<ChatModelInfo>{models[1], models[2]}));
    QCOMPARE(groups[1].category, u"image"_s);
    QCOMPARE(groups[2].category, u"video"_s);
    QVERIFY(groupModels({}).isEmpty());

    // Categories outside the known six (made by hand) follow in order of first appearance.
    ChatModelInfo odd = models[0];
    odd.category = u"music"_s;
    ChatModelInfo odder = models[1];
    odder.category = u"3d"_s;
    // The input order is music, 3d, video, music. The known video group moves to the front, the
    // others follow as first seen, and the repeated model is kept, so music holds two.
    const QList<ModelGroup> mixed = groupModels({odd, odder, models[3], odd});
    QCOMPARE(mixed.size(), 3);
    QCOMPARE(mixed[0].category, u"video"_s);
    QCOMPARE(mixed[1].category, u"music"_s);
    QCOMPARE(mixed[1].models.size(), 2);
    QCOMPARE(mixed[2].category, u"3d"_s);
}

void TestChatModelInfo::intValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("integer") << u"-42"_s << qint64(-42);
    QTest::newRow("real truncated toward zero") << u"-2.9"_s << qint64(-2);
    // The inner quotes belong to the JSON, so this value is a string holding 17 and not a number.
    QTest::newRow("integer text") << uR"("17")"_s << qint64(17);
    // Text must be a whole integer: "1.5" gives 0 and is not cut to 1, unlike a real number such
    // as -2.9, which gives -2.
    QTest::newRow("real text") << uR"("1.5")"_s << qint64(0);
    QTest::newRow("flag") << u"true"_s << qint64(0);
    QTest::newRow("null") << u"null"_s << qint64(0);
}

void TestChatModelInfo::intValue()
{
    QFETCH(QString, value);
    const Json json = Json::parse(value.toStdString());
    QTEST(ChatJson::intValue(&json), "expected");
}

// Only parsing and grouping are tested, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestChatModelInfo)
#include "tst_chat_model_info.moc"
