/*
 * Checks how the integration guide gets its data and turns it into example code. The first half
 * joins three service lists into a masked key and a list of models, and pins the rules for
 * missing, null and oddly typed JSON values. The second half passes a key, a base address and a
 * model to buildDeveloperDocsSnippets and compares the texts exactly. The last test goes further
 * and hands the examples to bash, Python and Node, with values full of quotes and line ends, to
 * see that each value stays inside its literal or comment.
 */
#include "developer_docs_fixture.h"

#include "features/developer/guide/developer_docs_guide_read.h"
#include "features/developer/guide/developer_docs_snippet_set.h"

#include "support/api_failure_of.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The mask has a fixed length of 24 bullets, whatever the length of the key, and follows the
// display prefix.
const QString kBullets = QString(24, QChar(0x2022));

// Builds one key row as the service would send it. With camel set, the token type and prefix take
// their camel case names, so both spellings can be tested with the same values.
Json key(const char *status, const char *tokenType, const char *prefix, bool camel = false)
{
    Json row = {{"id", "k"}, {"status", status}};
    row[camel ? "tokenType" : "token_type"] = tokenType;
    row[camel ? "displayPrefix" : "display_prefix"] = prefix;
    return row;
}

// Returns the full path, or an empty string when the file can't be opened. Missing folders are not
// created, so a caller makes them first. The QFile closes on return, which flushes the content
// before another program reads it.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    return path;
}

// Runs program with arguments in dir; its standard output, or none when it failed.
std::optional<QByteArray>
run(const QString &program,
    const QStringList &arguments,
    const QString &dir,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A program that can't start also ends up here, because waitForFinished then returns false.
    // The exit status is tested before the exit code, since the code means something only after a
    // normal exit.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << program << "failed:" << process.readAllStandardError();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// Starts from the fallback model and replaces only the name, so a test row sets just the fields it
// is about, such as type or provider.
DeveloperDocsGuideModel chatModel(const QString &name)
{
    DeveloperDocsGuideModel model = DeveloperDocsGuideModel::fallback();
    model.name = name;
    return model;
}

} // namespace

// Qt Test runs a slot once for each row that its _data partner adds, and QFETCH reads the columns
// of the current row. A slot without such a partner runs once.
class TestDeveloperDocsGuide : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadJoinsTheThreeLists();
    void loadFailsWithTheFirstFailure();
    void maskedKey_data();
    void maskedKey();
    void modelFromPublic();
    void stringValueReadsNumbersAsText();
    void goldenExamples_data();
    void goldenExamples();
    void otherTabsGiveCurl();
    void hostileValues_data();
    void hostileValues();
};

void TestDeveloperDocsGuide::loadJoinsTheThreeLists()
{
    DeveloperDocsFixture fixture;
    // The revoked key comes first and must be passed over, as must the 7, which is not an object.
    // Two active gateway keys follow, and the first of them, pzk-gw1, is the one shown.
    fixture.service.route("GET",
                          "/api/api-keys",
                          FakeResponse::json(Json::array({key("revoked", "gateway", "pzk-old"),
                                                          7,
                                                          key("active", "gateway", "pzk-gw1"),
                                                          key("active", "gateway", "pzk-gw2")})));
    // The catalogue names m-1 twice and the later entry wins, so the provider is "AWS Bedrock" and
    // not "Early". The entry with an empty name adds no model to the result.
    fixture.service.route(
        "GET",
        "/api/models",
        FakeResponse::json(Json::array({{{"name", "m-1"}, {"provider", "Early"}},
                                        {{"name", "m-1"},
                                         {"id", "cat-1"},
                                         {"display_name", "Model One"},
                                         {"provider", "AWS Bedrock"},
                                         {"model_type", "chat"},
                                         {"max_tokens", 12.5}},
                                        {{"name", ""}, {"provider", "Nameless"}}})));
    // This list decides which models appear and in what order: m-2 comes first although the
    // catalogue doesn't know it. The bare string among the objects is skipped.
    fixture.service.route(
        "GET",
        "/api/v1/models",
        FakeResponse::json({{"data",
                             Json::array({{{"id", "m-2"}, {"owned_by", "Gate"}, {"type", "image"}},
                                          "skipped",
                                          {{"id", "m-1"}, {"owned_by", "Gate"}}})}}));

    const DeveloperDocsGuideData data = awaitTask(fixture.guide->loadGuideData());
    QCOMPARE(data.maskedKey, u"pzk-gw1"_s + kBullets);
    QCOMPARE(data.models.size(), 2);
    // Without a catalogue entry the id fills the first three fields, provider and type come from
    // the public row, and the token limit is 0.
    QCOMPARE(data.models.at(0),
             (DeveloperDocsGuideModel{u"m-2"_s, u"m-2"_s, u"m-2"_s, u"Gate"_s, u"image"_s, 0}));
    // For m-1 the catalogue overrides the public row: its provider replaces "Gate", and its id and
    // display name are taken too. The limit of 12.5 is rounded to 13.
    QCOMPARE(data.models.at(1),
             (DeveloperDocsGuideModel{
                 u"cat-1"_s, u"m-1"_s, u"Model One"_s, u"AWS Bedrock"_s, u"chat"_s, 13}));
    QCOMPARE(fixture.service.requests().size(), 3);
}

void TestDeveloperDocsGuide::loadFailsWithTheFirstFailure()
{
    DeveloperDocsFixture fixture;
    // The catalogue is asked second but fails first; the keys fail later.
    fixture.service.route(
        "GET", "/api/api-keys", FakeResponse::error(500, u"late"_s, u"late"_s).withDelay(400));
    fixture.service.route("GET", "/api/models", FakeResponse::error(503, u"first"_s, u"first"_s));
    // The 503 has no delay, this empty list is held back by 200 and the 500 by 400. The first
    // failure in time and the first in request order are therefore different ones.
    fixture.service.route(
        "GET", "/api/v1/models", FakeResponse::json({{"data", Json::array()}}).withDelay(200));
    const ApiRequestException failure = apiFailureOf(fixture.guide->loadGuideData());
    // Getting 503 and not 500 shows that the failure is picked by arrival, not by the order of the
    // requests.
    QCOMPARE(failure.statusCode(), 503);
    // Every request was answered before the load ended.
    QCOMPARE(fixture.service.requests().size(), 3);
}

void TestDeveloperDocsGuide::maskedKey_data()
{
    QTest::addColumn<Json>("rows");
    QTest::addColumn<QString>("expected");
    // Each row that leaves no usable key expects the placeholder as it stands, with no bullets
    // after it.
    const QString none = DeveloperDocsGuideRead::kKeyPlaceholder;
    QTest::newRow("no rows") << Json::array() << none;
    QTest::newRow("only revoked") << Json::array({key("revoked", "gateway", "pzk-a")}) << none;
    // A key has to pass three tests at once: active status, gateway token type and a prefix that
    // isn't empty. This row and the two after it break one test each.
    QTest::newRow("other token type") << Json::array({key("active", "platform", "pzk-a")}) << none;
    QTest::newRow("empty prefix") << Json::array({key("active", "gateway", "")}) << none;
    // The status is compared with its case, so "Active" does not count as active.
    QTest::newRow("status in capitals") << Json::array({key("Active", "gateway", "pzk-a")}) << none;
    QTest::newRow("first of two") << Json::array({key("active", "gateway", "pzk-a"),
                                                  key("active", "gateway", "pzk-b")})
                                  << u"pzk-a"_s + kBullets;
    QTest::newRow("camel case") << Json::array({key("active", "gateway", "pzk-c", true)})
                                << u"pzk-c"_s + kBullets;
    // The row carries both spellings, with null under the snake case one. A null counts as absent,
    // so the reader goes on to tokenType and finds "gateway".
    Json nullFirst = key("active", "gateway", "pzk-d");
    nullFirst["tokenType"] = "gateway";
    nullFirst["token_type"] = nullptr;
    QTest::newRow("null snake case falls to camel case")
        << Json::array({nullFirst}) << u"pzk-d"_s + kBullets;
}

void TestDeveloperDocsGuide::maskedKey()
{
    QFETCH(Json, rows);
    QFETCH(QString, expected);
    // The same two steps as in a real load: mapRows turns the JSON array into rows, then maskedKey
    // picks the first usable one.
    const QString masked = DeveloperDocsGuideRead::maskedKey(DeveloperDocsGuideRead::mapRows(rows));
    QCOMPARE(masked, expected);
}

void TestDeveloperDocsGuide::modelFromPublic()
{
    using DeveloperDocsGuideRead::modelFromPublic;
    // The id is a number on purpose. It is read as the text "42" and, with no catalogue entry
    // given, serves as id, name and display name alike.
    const Json gateway = {{"id", 42}, {"owned_by", "Gate"}, {"type", "video"}};
    QCOMPARE(modelFromPublic(gateway, nullptr),
             (DeveloperDocsGuideModel{u"42"_s, u"42"_s, u"42"_s, u"Gate"_s, u"video"_s, 0}));
    // With nothing but an id, the provider falls back to "KESTRIN" and the type to "chat".
    QCOMPARE(
        modelFromPublic({{"id", "bare"}}, nullptr),
        (DeveloperDocsGuideModel{u"bare"_s, u"bare"_s, u"bare"_s, u"KESTRIN"_s, u"chat"_s, 0}));
    // A present value that reads empty takes the fallback; it never moves on to the next key.
    const Json entry = {{"provider", ""},
                        {"display_name", ""},
                        {"displayName", "Later"},
                        {"model_type", nullptr},
                        {"modelType", "embedding"},
                        {"maxTokens", "9"}};
    // Traced by field: the empty provider gives "KESTRIN" and not the row's "Gate"; the empty
    // display_name gives "42" and not "Later"; the null model_type does move on to modelType, so
    // "embedding" replaces "video"; and the text "9" is read as the number 9.
    QCOMPARE(modelFromPublic(gateway, &entry),
             (DeveloperDocsGuideModel{u"42"_s, u"42"_s, u"42"_s, u"KESTRIN"_s, u"embedding"_s, 9}));
}

void TestDeveloperDocsGuide::stringValueReadsNumbersAsText()
{
    using DeveloperDocsGuideRead::stringValue;
    QCOMPARE(stringValue(Json(7)), u"7"_s);
    QCOMPARE(stringValue(Json(1.5)), u"1.5"_s);
    // A floating-point number keeps its decimal part as JSON writes it, so 2.0 becomes "2.0" and
    // is not shortened to "2".
    QCOMPARE(stringValue(Json(2.0)), u"2.0"_s);
    QCOMPARE(stringValue(Json(true)), u"true"_s);
    QCOMPARE(stringValue(Json(nullptr), u"fb"_s), u"fb"_s);
    QCOMPARE(stringValue(nullptr, u"fb"_s), u"fb"_s);
    QCOMPARE(stringValue(Json(""), u"fb"_s), u"fb"_s);
    // Only a truly empty string takes the fallback. Text is not trimmed, so a single blank is kept
    // as a value.
    QCOMPARE(stringValue(Json(" "), u"fb"_s), u" "_s);
}

void TestDeveloperDocsGuide::goldenExamples_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<std::optional<DeveloperDocsGuideModel>>("model");
    QTest::addColumn<QString>("curl");
    QTest::addColumn<QString>("python");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("qoder");
    QTest::addColumn<QString>("trae");
    QTest::addColumn<QString>("codeBuddy");

    // Expected texts for the three tool tabs. They depend on the model name alone, because the
    // rows' differing base addresses must all come out as the same cleaned one.
    const auto tools = [](const QString &model) {
        return std::tuple(u"Provider: OpenAI Compatible\nBase URL: https://api.example.com/api/v1\n"
                          "Model: "_s +
                              model,
                          u"trae_config.yaml\nbase_url: https://api.example.com/api/v1\nmodel: "_s +
                              model,
                          u"~/.codebuddy/models.json\nurl: "
                          "https://api.example.com/api/v1/chat/completions\n"
                          "env: CODEBUDDY_API_KEY\nmodel: "_s +
                              model);
    };
    // Expected Python and Node texts. Each ends its model comment with a line break and then adds
    // the note, so an empty note leaves a text that simply ends in that break.
    const auto scripts = [](const QString &model, const QString &note) {
        return std::pair(
            u"from openai import OpenAI\n"
            "client = OpenAI(base_url=\"https://api.example.com/api/v1\", api_key=\"KEY\")\n"
            "# model: "_s +
                model + u"\n"_s + note,
            u"import OpenAI from \"openai\";\n"
            "const client = new OpenAI({ baseURL: \"https://api.example.com/api/v1\", apiKey: "
            "\"KEY\" });\n// model: "_s +
                model + u"\n"_s + note);
    };
    // The note begins with its own line break. After the curl command it therefore starts on the
    // next line, while in the two scripts, which already end in a break, a blank line comes before
    // it.
    const QString vision = u"\n# Vision input: use image_url with HTTPS image URLs or data URLs."
                           "\n# Example prompt: Describe this image"_s;
    {
        const auto [qoder, trae, codeBuddy] = tools(u"your-model-id"_s);
        const auto [python, node] = scripts(u"your-model-id"_s, {});
        QTest::newRow("fallback, base with slashes")
            << u" https://api.example.com/// "_s << std::optional<DeveloperDocsGuideModel>()
            << u"curl https://api.example.com/api/v1/chat/completions \\\n"
               "  -H \"Authorization: Bearer KEY\" \\\n"
               "  -H \"Content-Type: application/json\" \\\n"
               "  -d '{\"model\":\"your-model-id\",\"messages\":[{\"role\":\"user\","
               "\"content\":\"Hello\"}]}'"_s
            << python << node << qoder << trae << codeBuddy;
    }
    {
        // An image type changes only the curl text, which gets another path and a prompt in place
        // of messages. The Python and Node texts have the same form as for a chat model.
        DeveloperDocsGuideModel image = chatModel(u"flux-1.1-pro"_s);
        image.type = u"image"_s;
        const auto [qoder, trae, codeBuddy] = tools(image.name);
        const auto [python, node] = scripts(image.name, {});
        QTest::newRow("image")
            << u"https://api.example.com"_s << std::optional(image)
            << u"curl https://api.example.com/api/v1/images/generations \\\n"
               "  -H \"Authorization: Bearer KEY\" \\\n"
               "  -H \"Content-Type: application/json\" \\\n"
               "  -d '{\"model\":\"flux-1.1-pro\",\"prompt\":\"A cinematic city at dawn\"}'"_s
            << python << node << qoder << trae << codeBuddy;
    }
    {
        // A video type likewise has its own path and prompt in curl. The base ends in one slash
        // here, which must not show up as a double slash in the address.
        DeveloperDocsGuideModel video = chatModel(u"wan-2.1-t2v"_s);
        video.type = u"video"_s;
        const auto [qoder, trae, codeBuddy] = tools(video.name);
        const auto [python, node] = scripts(video.name, {});
        QTest::newRow("video")
            << u"https://api.example.com/"_s << std::optional(video)
            << u"curl https://api.example.com/api/v1/videos/generations \\\n"
               "  -H \"Authorization: Bearer KEY\" \\\n"
               "  -H \"Content-Type: application/json\" \\\n"
               "  -d '{\"model\":\"wan-2.1-t2v\",\"prompt\":\"A product reveal shot\"}'"_s
            << python << node << qoder << trae << codeBuddy;
    }
    {
        // This model gets the vision note in curl, Python and Node, while the three tool texts
        // stay without it. The capitals in its name must reach every text unchanged.
        DeveloperDocsGuideModel bedrock = chatModel(u"amazon.NOVA-pro-v1:0"_s);
        bedrock.provider = u"AWS Bedrock"_s;
        const auto [qoder, trae, codeBuddy] = tools(bedrock.name);
        const auto [python, node] = scripts(bedrock.name, vision);
        QTest::newRow("vision note")
            << u"https://api.example.com"_s << std::optional(bedrock)
            << u"curl https://api.example.com/api/v1/chat/completions \\\n"
               "  -H \"Authorization: Bearer KEY\" \\\n"
               "  -H \"Content-Type: application/json\" \\\n"
               "  -d '{\"model\":\"amazon.NOVA-pro-v1:0\",\"messages\":[{\"role\":\"user\","
               "\"content\":\"Hello\"}]}'"_s +
                   vision
            << python << node << qoder << trae << codeBuddy;
    }
    {
        // "Image" is not "image": types are compared with their case, so this model gets the chat
        // path and body. This pair of provider and name also gets no vision note.
        DeveloperDocsGuideModel capitals = chatModel(u"sdxl-turbo"_s);
        capitals.type = u"Image"_s;
        capitals.provider = u"AWS bedrock"_s;
        const auto [qoder, trae, codeBuddy] = tools(capitals.name);
        const auto [python, node] = scripts(capitals.name, {});
        QTest::newRow("type in capitals is a chat model")
            << u"https://api.example.com"_s << std::optional(capitals)
            << u"curl https://api.example.com/api/v1/chat/completions \\\n"
               "  -H \"Authorization: Bearer KEY\" \\\n"
               "  -H \"Content-Type: application/json\" \\\n"
               "  -d '{\"model\":\"sdxl-turbo\",\"messages\":[{\"role\":\"user\","
               "\"content\":\"Hello\"}]}'"_s
            << python << node << qoder << trae << codeBuddy;
    }
}

void TestDeveloperDocsGuide::goldenExamples()
{
    QFETCH(QString, base);
    QFETCH(std::optional<DeveloperDocsGuideModel>, model);
    // One call builds all six texts, and QTEST then compares each with the column of that name in
    // the current row.
    const DeveloperDocsSnippetSet set = buildDeveloperDocsSnippets(u"KEY"_s, base, model);
    QTEST(set.curl, "curl");
    QTEST(set.python, "python");
    QTEST(set.node, "node");
    QTEST(set.qoder, "qoder");
    QTEST(set.trae, "trae");
    QTEST(set.codeBuddy, "codeBuddy");
}

void TestDeveloperDocsGuide::otherTabsGiveCurl()
{
    const DeveloperDocsSnippetSet set = buildDeveloperDocsSnippets(u"KEY"_s, u"https://a.b"_s, {});
    QCOMPARE(set.forTab(u"codeBuddy"_s), set.codeBuddy);
    QCOMPARE(set.forTab(u"node"_s), set.node);
    // Tab names must match exactly, so "codebuddy" without its capital B is unknown and gives the
    // curl text, as an empty name does.
    QCOMPARE(set.forTab(u"codebuddy"_s), set.curl);
    QCOMPARE(set.forTab(QString()), set.curl);
}

void TestDeveloperDocsGuide::hostileValues_data()
{
    // In several rows the text would run "touch MARK" if it got out of its quotes in the shell,
    // leaving a file called MARK that the test looks for. Each row aims at another way out: the
    // quote that closes the literal, a substitution, a trailing backslash or a line end.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("ordinary") << u"anthropic.claude-3:0/x_y"_s << u"pzk-AbC123"_s;
    QTest::newRow("apostrophe") << u"it's'; touch MARK; echo '"_s << u"pzk-'a'"_s;
    QTest::newRow("double quote") << u"say \"hi\"\" ; touch MARK #"_s
                                  << u"pzk-\"; touch MARK; \""_s;
    QTest::newRow("command substitution") << u"$(touch MARK)"_s << u"$(touch MARK)"_s;
    QTest::newRow("backtick") << u"`touch MARK`"_s << u"pzk-`touch MARK`"_s;
    // Both values end in a character that would change the closing quote: a lone backslash at the
    // end of the name would escape it, and the key's backslashes come right before a quote of its
    // own.
    QTest::newRow("backslash") << u"back\\slash\\"_s << u"pzk-\\\\\""_s;
    QTest::newRow("newline") << u"m\ntouch MARK\n"_s << u"pzk-\ntouch MARK\n"_s;
    // JavaScript treats U+2028 and U+2029 as line ends. Left raw in a "//" comment, the first
    // would end it and turn touch() into code.
    QTest::newRow("javascript line ends")
        << u"m\u2028touch()\u2029x\r\t\x01"_s << u"pzk\u2028x\x7f"_s;
}

void TestDeveloperDocsGuide::hostileValues()
{
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    const QString bash = QStandardPaths::findExecutable(u"bash"_s);
    const QString python = QStandardPaths::findExecutable(u"python3"_s);
    const QString node = QStandardPaths::findExecutable(u"node"_s);
    if (bash.isEmpty() || python.isEmpty() || node.isEmpty())
        QSKIP("bash, python3 and node are installed by scripts/install-deps.sh");
    const QString key = prefix + kBullets;
    DeveloperDocsGuideModel model = chatModel(name);
    model.provider = u"AWS Bedrock"_s;
    model.name = name + u" claude"_s; // with the vision note after the command
    const DeveloperDocsSnippetSet set =
        buildDeveloperDocsSnippets(key, u"http://127.0.0.1:9/"_s, model);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Both folders must exist before they are used: writeFile doesn't create bin, and the stub
    // below writes into calls.
    QVERIFY(QDir(dir.path()).mkdir(u"bin"_s));
    const QString stub = writeFile(dir,
                                   u"bin/curl"_s,
                                   "#!/bin/sh\n"
                                   "n=$(ls \"$CALLS\" | wc -l)\n"
                                   "for a in \"$@\"; do printf '%s\\0' \"$a\"; done"
                                   " > \"$CALLS/call-$n\"\n");
    // Without the execute bit the shell would pass over the stub and could find the real curl
    // further along PATH.
    QVERIFY(QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QDir(dir.path()).mkdir(u"calls"_s));
    writeFile(dir, u"example.sh"_s, set.curl.toUtf8() + '\n');
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The stub's folder goes in front so that bash finds it first. The old PATH stays behind it
    // because the stub itself needs ls and wc.
    environment.insert(u"PATH"_s, dir.filePath(u"bin"_s) + u':' + environment.value(u"PATH"_s));
    environment.insert(u"CALLS"_s, dir.filePath(u"calls"_s));
    // The script runs inside the temporary folder, so a stray "touch MARK" would leave its file
    // exactly where the next check looks.
    QVERIFY(run(bash, {u"example.sh"_s}, dir.path(), environment));
    QVERIFY2(!QFile::exists(dir.filePath(u"MARK"_s)), "the example ran another command");
    const QStringList calls = QDir(dir.filePath(u"calls"_s)).entryList(QDir::Files);
    // One record means one curl call. A value that broke the command in two and started curl again
    // would leave a second file.
    QCOMPARE(calls.size(), 1);
    QFile recorded(dir.filePath(u"calls/"_s + calls.first()));
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QList<QByteArray> arguments = recorded.readAll().split('\0');
    // A NUL follows the last argument too, so the split gives one empty piece at the end: 7
    // arguments come back as 8 pieces.
    arguments.removeLast();
    // The seven are the address, two pairs of -H and a header, then -d and the body. A value split
    // at a blank or a quote would raise the count.
    QCOMPARE(arguments.size(), 7);
    QCOMPARE(arguments.at(0), "http://127.0.0.1:9/api/v1/chat/completions");
    QCOMPARE(arguments.at(1), "-H");
    // The shell has no escape for a line end inside quotes: controls arrive as blanks.
    QString expectedHeader = u"Authorization: Bearer "_s + key;
    // For example, the key start "pzk-\ntouch MARK\n" is expected as "pzk- touch MARK ". Quotes,
    // backslashes and dollar signs are not touched and must arrive as they were.
    for (QChar &c : expectedHeader) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0x2028 ||
            c.unicode() == 0x2029)
            c = u' ';
    }
    QCOMPARE(QString::fromUtf8(arguments.at(2)), expectedHeader);
    QCOMPARE(arguments.at(5), "-d");
    const std::optional<Json> body = parseJson(arguments.at(6));
    QVERIFY(body);
    // Unlike the header, the body must give back the exact name, line ends included, because JSON
    // has escapes for them.
    QCOMPARE(QString::fromStdString(body->at("model").get<std::string>()), model.name);

    // Python: it parses, holds two statements, and the key literal is exact.
    const QString pythonFile = writeFile(dir, u"example.py"_s, set.python.toUtf8());
    // The script is only parsed, never run, so the openai package isn't needed. tree.body[1] is
    // the assignment to client and its value is the call, whose keyword arguments are printed as
    // JSON. With -c, sys.argv[1] is the first argument after the code.
    const QString inspect = u"import ast, json, sys\n"
                            "tree = ast.parse(open(sys.argv[1], encoding='utf-8').read())\n"
                            "call = tree.body[1].value\n"
                            "print(json.dumps({'statements': len(tree.body),"
                            " 'keywords': {k.arg: k.value.value for k in call.keywords}}))\n"_s;
    const std::optional<QByteArray> parsed =
        run(python, {u"-c"_s, inspect, pythonFile}, dir.path());
    QVERIFY(parsed);
    const QJsonObject tree = QJsonDocument::fromJson(*parsed).object();
    // The two are the import and the assignment. A model name that escaped from its comment would
    // add a statement or stop the file from parsing.
    QCOMPARE(tree.value(u"statements"_s).toInt(), 2);
    QCOMPARE(tree.value(u"keywords"_s).toObject().value(u"api_key"_s).toString(), key);
    QCOMPARE(tree.value(u"keywords"_s).toObject().value(u"base_url"_s).toString(),
             u"http://127.0.0.1:9/api/v1"_s);

    // Node: it parses, and the model's comment stayed one line. Without the vision note, whose
    // "#" lines are not JavaScript.
    DeveloperDocsGuideModel plain = model;
    plain.provider = u"KESTRIN"_s;
    const DeveloperDocsSnippetSet plainSet =
        buildDeveloperDocsSnippets(key, u"http://127.0.0.1:9/"_s, plain);
    const QString nodeFile = writeFile(dir, u"example.mjs"_s, plainSet.node.toUtf8());
    // --check tests the syntax without running anything. The .mjs ending makes Node read the file
    // as a module, which its import line requires.
    QVERIFY(run(node, {u"--check"_s, nodeFile}, dir.path()));
    // Splits the text at every line end JavaScript knows, takes the second line and cuts it down
    // to the object literal in parentheses. Only that literal is evaluated, so the import is never
    // resolved. A line break left raw in the key would cut the literal short and make eval fail.
    const QString evaluate =
        u"const fs = require('fs');\n"
        "const text = fs.readFileSync(process.argv[1], 'utf8');\n"
        "const literal = text.split(/\\r\\n|[\\n\\r\\u2028\\u2029]/)[1]"
        ".replace(/^const client = new OpenAI\\(/, '(').replace(/\\);$/, ')');\n"
        "const options = eval(literal);\n"
        "console.log(JSON.stringify({lines: text.split(/\\r\\n|[\\n\\r\\u2028\\u2029]/).length,"
        " key: options.apiKey}));\n"_s;
    const std::optional<QByteArray> evaluated =
        run(node, {u"-e"_s, evaluate, nodeFile}, dir.path());
    QVERIFY(evaluated);
    const QJsonObject script = QJsonDocument::fromJson(*evaluated).object();
    // Three lines and the empty one after the last line break.
    QCOMPARE(script.value(u"lines"_s).toInt(), 4);
    // The key must come back whole, with its control characters, since a JavaScript string can
    // escape what the shell header had to blank out.
    QCOMPARE(script.value(u"key"_s).toString(), key);
}

// No widgets are used, so a core application is enough, and the test needs no display.
QTEST_GUILESS_MAIN(TestDeveloperDocsGuide)
#include "tst_developer_docs_guide.moc"
