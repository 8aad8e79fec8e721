/*
 * Checks how the text and arguments handed to the Codex and Claude agents are built: the prompt,
 * the command lines, the plugin flags, shell quoting and the JSON input line. Table rows feed
 * small value structs into the builder functions; long results are compared with files in the
 * snapshot folder, short ones with literals written in the tests. No agent is started here, and
 * the one child process is a shell that reads a quoted path back. The image tests near the end
 * work on the file system, one with a file it writes first and one with a path that must not
 * exist.
 */
#include "features/dev_agent/engine/claude_command.h"
#include "features/dev_agent/engine/codex_exec_command.h"
#include "features/dev_agent/engine/development_file_system_exception.h"
#include "features/dev_agent/engine/development_prompt.h"
#include "support/json_snapshot.h"
#include "support/test_paths.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kSnapshots = TestPaths::source(KESTRIN_AI_DEVELOPMENT_SNAPSHOTS);

// An unreadable file gives a visible "<missing ...>" text instead of an empty string, so that a
// failed comparison names the file and an empty prompt can't pass against a snapshot that isn't
// there. The file is opened without text mode, so its line ends and a final line feed count in the
// comparison.
QString snapshotText(const QString &name)
{
    QFile file(kSnapshots + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        return u"<missing %1>"_s.arg(name);
    return QString::fromUtf8(file.readAll());
}

// Turns an argument list into a JSON array, which keeps the borders between arguments visible: one
// argument "a b" and two arguments "a" and "b" give different snapshots.
nlohmann::ordered_json jsonList(const QStringList &list)
{
    // Starting from array() makes an empty list come out as [], while a default-constructed value
    // without any push_back would stay null.
    nlohmann::ordered_json json = nlohmann::ordered_json::array();
    for (const QString &entry : list)
        json.push_back(entry.toStdString());
    return json;
}

DevelopmentAttachment
attachment(const QString &path, const QString &name, DevelopmentAttachmentKind kind)
{
    return {.path = path, .name = name, .kind = kind};
}

// Leaves codexHome at its default unless withHome is set, so the rows can compare an agent that
// has its own home with one that has none. The quotes inside the model_provider value belong to
// the argument and have to survive into the snapshot.
DevelopmentAgent codexAgent(bool withHome)
{
    DevelopmentAgent agent;
    agent.executable = u"/usr/local/bin/codex"_s;
    agent.configArguments = {u"-c"_s, u"model_provider=\"kestrin\""_s};
    if (withHome)
        agent.codexHome = u"/data/codex/u1"_s;
    return agent;
}

} // namespace

// Qt Test runs the private slots as tests and fills those that have a matching "_data" slot from
// its rows. A column is fetched by its name and type, so renaming or retyping one means changing
// both slots of the pair.
class TestDevelopmentAgentCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void promptMatchesSnapshot_data();
    void promptMatchesSnapshot();
    void skillCommandPattern_data();
    void skillCommandPattern();
    void attachmentContextIsEmptyForNone();
    void execArguments_data();
    void execArguments();
    void claudeArguments_data();
    void claudeArguments();
    void pluginArgumentsOnlyWithPlugins();
    void shellReadsQuotedPathBack_data();
    void shellReadsQuotedPathBack();
    void imageMediaType_data();
    void imageMediaType();
    void inputLineEmbedsImagesOnly();
    void inputFailsForVanishedImage();
};

void TestDevelopmentAgentCommand::promptMatchesSnapshot_data()
{
    QTest::addColumn<QString>("snapshot");
    QTest::addColumn<QString>("task");
    QTest::addColumn<DevelopmentAccess>("access");
    QTest::addColumn<bool>("rich");
    QTest::addColumn<bool>("skill");
    QTest::newRow("workspace write") << u"prompt_workspace_write.txt"_s << u"Add a README"_s
                                     << DevelopmentAccess::workspaceWrite << false << false;
    QTest::newRow("read-only") << u"prompt_read_only.txt"_s << u"Explain main.c"_s
                               << DevelopmentAccess::readOnly << false << false;
    QTest::newRow("full access") << u"prompt_full_access.txt"_s << u"Add a README"_s
                                 << DevelopmentAccess::fullAccess << false << false;
    QTest::newRow("attachments, context, SDK")
        << u"prompt_attachments_context_sdk.txt"_s << u"Use the notes"_s
        << DevelopmentAccess::workspaceWrite << true << false;
    QTest::newRow("skill command") << u"prompt_skill_command.txt"_s << u"/review:check src/main.c"_s
                                   << DevelopmentAccess::workspaceWrite << false << true;
    // Same task and access as the row before; just the skill flag and the snapshot differ. The
    // caller passes that decision in through skillCommand, next to a task whose text looks the
    // same in both cases.
    QTest::newRow("skill without plugins")
        << u"prompt_skill_without_plugins.txt"_s << u"/review:check src/main.c"_s
        << DevelopmentAccess::workspaceWrite << false << false;
}

void TestDevelopmentAgentCommand::promptMatchesSnapshot()
{
    QFETCH(QString, snapshot);
    QFETCH(QString, task);
    QFETCH(DevelopmentAccess, access);
    QFETCH(bool, rich);
    QFETCH(bool, skill);
    DevelopmentPrompt::Input input{.task = task, .access = access, .skillCommand = skill};
    // The rich input uses names that are awkward to quote: a comma in the first, which differs
    // from its path "a_b.png", and double quotes in the second and in the SDK root. The three
    // attachments also cover the kinds image, file and folder.
    if (rich) {
        input.attachments = {
            attachment(
                u"/run/attachments/0/a_b.png"_s, u"a,b.png"_s, DevelopmentAttachmentKind::image),
            attachment(u"/run/attachments/1/notes \"v2\".txt"_s,
                       u"notes \"v2\".txt"_s,
                       DevelopmentAttachmentKind::file),
            attachment(u"/run/attachments/2/docs"_s, u"docs"_s, DevelopmentAttachmentKind::folder)};
        input.context = u"User: hi\nAssistant: hello"_s;
        input.flutterSdkRoot = u"/opt/flutter \"sdk\""_s;
    }
    QCOMPARE(DevelopmentPrompt::build(input), snapshotText(snapshot));
}

// A skill command is a slash, a name, a colon and a second name at the very start of the task,
// followed by a blank, a line feed or the end. Hyphens, digits and underscores may be part of the
// names, as "/review-x:check_2" shows, but in "/review:check.now" the point touches the name and
// the match fails.
void TestDevelopmentAgentCommand::skillCommandPattern_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<bool>("expected");
    QTest::newRow("skill and blank") << u"/review:check now"_s << true;
    QTest::newRow("skill alone") << u"/review-x:check_2"_s << true;
    QTest::newRow("skill and line feed") << u"/a:b\nmore"_s << true;
    QTest::newRow("no skill name") << u"/review now"_s << false;
    QTest::newRow("not at start") << u" /review:check"_s << false;
    QTest::newRow("glued text") << u"/review:check.now"_s << false;
}

void TestDevelopmentAgentCommand::skillCommandPattern()
{
    QFETCH(QString, task);
    QFETCH(bool, expected);
    QCOMPARE(DevelopmentPrompt::startsWithSkillCommand(task), expected);
}

void TestDevelopmentAgentCommand::attachmentContextIsEmptyForNone()
{
    QVERIFY(DevelopmentPrompt::attachmentContext({}).isEmpty());
    const QString one = DevelopmentPrompt::attachmentContext({attachment(
        u"/r/attachments/0/中文.txt"_s, u"中文.txt"_s, DevelopmentAttachmentKind::file)});
    QVERIFY(one.contains(u"[{\"name\":\"中文.txt\",\"path\":\"/r/attachments/0/中文.txt\","
                         "\"kind\":\"file\"}]"_s));
}

void TestDevelopmentAgentCommand::execArguments_data()
{
    QTest::addColumn<QString>("snapshot");
    QTest::addColumn<bool>("withHome");
    QTest::addColumn<DevelopmentAccess>("access");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QList<DevelopmentAttachment>>("attachments");
    const DevelopmentAttachment shot = attachment(
        u"/run/attachments/0/shot.png"_s, u"shot.png"_s, DevelopmentAttachmentKind::image);
    const DevelopmentAttachment notes = attachment(
        u"/run/attachments/1/notes.txt"_s, u"notes.txt"_s, DevelopmentAttachmentKind::file);
    const DevelopmentAttachment photo =
        attachment(u"/run/attachments/2/b_c.jpg"_s, u"b,c.jpg"_s, DevelopmentAttachmentKind::image);
    QTest::newRow("workspace write")
        << u"exec_workspace_write"_s << false << DevelopmentAccess::workspaceWrite << QString()
        << QList<DevelopmentAttachment>{};
    QTest::newRow("read-only, home, model")
        << u"exec_read_only_home_model"_s << true << DevelopmentAccess::readOnly << u"gpt-5"_s
        << QList<DevelopmentAttachment>{notes};
    // The plain file stands between two images, so the snapshot shows how a mixed list is treated
    // and in which order. The last image has a comma in its name but an underscore in its path,
    // which makes it visible which of the two ends up in the arguments.
    QTest::newRow("full access, images")
        << u"exec_full_access_images"_s << false << DevelopmentAccess::fullAccess << u"gpt-5"_s
        << QList<DevelopmentAttachment>{shot, notes, photo};
    QTest::newRow("workspace write, image")
        << u"exec_workspace_write_images"_s << true << DevelopmentAccess::workspaceWrite
        << QString() << QList<DevelopmentAttachment>{shot};
}

void TestDevelopmentAgentCommand::execArguments()
{
    QFETCH(QString, snapshot);
    QFETCH(bool, withHome);
    QFETCH(DevelopmentAccess, access);
    QFETCH(QString, model);
    QFETCH(QList<DevelopmentAttachment>, attachments);
    // The table has a plain QString column, so an empty string stands for "no model chosen" and is
    // turned into nullopt here; the builder would otherwise receive an empty model name as a
    // choice.
    const std::optional<QString> chosen = model.isEmpty() ? std::nullopt : std::optional(model);
    const QStringList arguments = CodexExecCommand::arguments(
        codexAgent(withHome), access, u"/run/tmp"_s, chosen, attachments);
    KESTRIN_VERIFY_SNAPSHOT(kSnapshots, snapshot, jsonList(arguments));
}

void TestDevelopmentAgentCommand::claudeArguments_data()
{
    QTest::addColumn<QString>("snapshot");
    QTest::addColumn<DevelopmentAccess>("access");
    QTest::addColumn<QStringList>("plugins");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("withAttachment");
    // Two plugin directories in a fixed order: pluginArgumentsOnlyWithPlugins covers none and one,
    // and this row covers the repeated case within a whole command line.
    QTest::newRow("workspace write, plugins, attachment")
        << u"claude_workspace_write_plugins_attachments"_s << DevelopmentAccess::workspaceWrite
        << QStringList{u"/data/claude-plugins/u1/review"_s, u"/data/claude-plugins/u1/lint"_s}
        << u"claude-sonnet"_s << true;
    QTest::newRow("read-only") << u"claude_read_only"_s << DevelopmentAccess::readOnly
                               << QStringList{} << u"claude-default"_s << false;
    QTest::newRow("full access") << u"claude_full_access"_s << DevelopmentAccess::fullAccess
                                 << QStringList{} << u"claude-sonnet"_s << true;
}

void TestDevelopmentAgentCommand::claudeArguments()
{
    QFETCH(QString, snapshot);
    QFETCH(DevelopmentAccess, access);
    QFETCH(QStringList, plugins);
    QFETCH(QString, model);
    QFETCH(bool, withAttachment);
    DevelopmentAgent agent;
    agent.executable = u"/opt/node/bin/node"_s;
    // Fixed literals keep the snapshot the same on any machine. Just the plugin directories vary
    // from row to row.
    const ClaudeDevelopmentConfig config{.gatewayUrl = u"https://api.example/api/anthropic"_s,
                                         .credential =
                                             u"/data/sessions/u1/kestrin-task-credential.mjs"_s,
                                         .sessionsDirectory = u"/data/sessions"_s,
                                         .pluginsDirectory = u"/data/claude-plugins/u1"_s,
                                         .pluginDirectories = plugins};
    QList<DevelopmentAttachment> attachments;
    if (withAttachment) {
        attachments << attachment(
            u"/run/attachments/0/a.txt"_s, u"a.txt"_s, DevelopmentAttachmentKind::file);
    }
    const QStringList arguments =
        ClaudeCommand::arguments(agent, config, access, model, u"/run/tmp"_s, attachments);
    KESTRIN_VERIFY_SNAPSHOT(kSnapshots, snapshot, jsonList(arguments));
}

// Without plugins the MCP flags are left out as well, not just --plugin-dir. With a plugin, the
// strict flag and the empty server list follow the directory, so a builder that adds them in both
// cases fails the first check.
void TestDevelopmentAgentCommand::pluginArgumentsOnlyWithPlugins()
{
    QVERIFY(ClaudeCommand::pluginArguments({}).isEmpty());
    QCOMPARE(ClaudeCommand::pluginArguments({u"/p"_s}),
             (QStringList{u"--plugin-dir"_s,
                          u"/p"_s,
                          u"--strict-mcp-config"_s,
                          u"--mcp-config"_s,
                          u"{\"mcpServers\":{}}"_s}));
}

void TestDevelopmentAgentCommand::shellReadsQuotedPathBack_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("quote") << u"/Users/o'neil/node"_s;
    QTest::newRow("quotes and blanks") << u"/a b/'x' \"y\"/$HOME/`id`"_s;
    QTest::newRow("plain") << u"/usr/bin/node"_s;
}

// Lets a real shell judge the quoting instead of comparing it with an expected quoted form, so
// shellQuoted may change its style as long as /bin/sh gets the same path back.
void TestDevelopmentAgentCommand::shellReadsQuotedPathBack()
{
    QFETCH(QString, path);
    QProcess shell;
    // With an empty environment the shell has no inherited HOME, so a path whose "$HOME" got
    // expanded by mistake can't accidentally look right.
    shell.setProcessEnvironment(QProcessEnvironment());
    // printf repeats its format for each further argument, so a path read as one word gives two
    // lines, the path and "x". A path split at a blank would give more lines, and an unclosed
    // quote would swallow the "x".
    shell.start(u"/bin/sh"_s,
                {u"-c"_s, u"printf '%s\\n' "_s + ClaudeCommand::shellQuoted(path) + u" x"_s});
    QVERIFY(shell.waitForFinished(5000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), path + u"\nx\n"_s);
}

// The suffix is matched without regard to case, as "JPG" and "WebP" show. Unknown suffixes such as
// "heic" and names without a point fall back to image/png, so the function has an answer for these
// as well.
void TestDevelopmentAgentCommand::imageMediaType_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("JPG") << u"/a/shot.JPG"_s << u"image/jpeg"_s;
    QTest::newRow("jpeg") << u"/a/shot.jpeg"_s << u"image/jpeg"_s;
    QTest::newRow("gif") << u"/a/x.gif"_s << u"image/gif"_s;
    QTest::newRow("webp") << u"/a/x.WebP"_s << u"image/webp"_s;
    QTest::newRow("heic") << u"/a/x.heic"_s << u"image/png"_s;
    QTest::newRow("no point") << u"/a/clipboard"_s << u"image/png"_s;
}

void TestDevelopmentAgentCommand::imageMediaType()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(ClaudeCommand::imageMediaType(path), expected);
}

// Of the two attachments, just the image becomes a content part, placed after the text. The test
// doesn't create notes.txt, so input() has to succeed although that file is absent.
void TestDevelopmentAgentCommand::inputLineEmbedsImagesOnly()
{
    QTemporaryDir dir;
    QFile image(dir.filePath(u"shot.JPG"_s));
    QVERIFY(image.open(QIODevice::WriteOnly));
    // The length is given because the data contains a zero byte: measured as a C string it would
    // end after the four bytes \x89PNG, and the last two of the six would be lost.
    image.write(QByteArray("\x89PNG\0\1", 6));
    // Closing writes out buffered data; without it input() could read a file that is still empty.
    image.close();
    const QByteArray line = ClaudeCommand::input(
        u"do it"_s,
        {attachment(dir.filePath(u"notes.txt"_s), u"notes.txt"_s, DevelopmentAttachmentKind::file),
         attachment(image.fileName(), u"shot.JPG"_s, DevelopmentAttachmentKind::image)});
    // The agent's input holds one JSON document per line, so a line feed inside it would cut the
    // message in two.
    QVERIFY(!line.contains('\n'));
    const nlohmann::ordered_json expected{
        {"type", "user"},
        {"message",
         {{"role", "user"},
          {"content",
           nlohmann::ordered_json::array(
               {{{"type", "text"}, {"text", "do it"}},
                {{"type", "image"},
                 {"source",
                  {{"type", "base64"},
                   {"media_type", "image/jpeg"},
                   {"data", QByteArray("\x89PNG\0\1", 6).toBase64().toStdString()}}}}})}}}};
    // Compares serialised bytes, not values, so the order of the keys matters; ordered_json keeps
    // them as written above.
    QCOMPARE(QByteArray::fromStdString(expected.dump()), line);
}

// A vanished image has to stop the run with an exception, as the agent would otherwise work on a
// task whose picture is silently missing.
void TestDevelopmentAgentCommand::inputFailsForVanishedImage()
{
    QVERIFY_THROWS_EXCEPTION(DevelopmentFileSystemException,
                             ClaudeCommand::input(u"x"_s,
                                                  {attachment(u"/nonexistent/gone.png"_s,
                                                              u"gone.png"_s,
                                                              DevelopmentAttachmentKind::image)}));
}

// Runs the tests under a QCoreApplication, without a display. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDevelopmentAgentCommand)
#include "tst_development_agent_command.moc"
