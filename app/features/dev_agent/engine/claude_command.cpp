/*
 * Builds what a run of Claude's print mode is given: the argument list, which carries a settings
 * object as inline JSON, and the one user message for its input. The access level decides the tool
 * list, the permission rules and the sandbox together, so a change to one usually needs a look at
 * the other two. Nothing here keeps state or starts a process; input() alone touches the disk, to
 * read the images.
 */
#include "features/dev_agent/engine/claude_command.h"

#include "core/json.h"
#include "features/dev_agent/engine/development_file_system_exception.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString compactJson(const Json &value)
{
    // The replace handler puts a substitute character in place of invalid UTF-8, where the default
    // handler would throw.
    return utf8Text(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString forwardSlashes(QString path)
{
    return path.replace(u'\\', u'/');
}

// "Read(/<absolute>/**)": an absolute path in the agent's rules begins with two slashes.
QString denyRead(const QString &directory)
{
    return u"Read(/"_s + forwardSlashes(directory) + u"/**)"_s;
}

} // namespace

QString ClaudeCommand::shellQuoted(const QString &text)
{
    QString quoted = text;
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and opens a new string: it's becomes 'it'\''s'.
    quoted.replace(u"'"_s, u"'\\''"_s);
    return u'\'' + quoted + u'\'';
}

QStringList ClaudeCommand::pluginArguments(const QStringList &pluginDirectories)
{
    QStringList arguments;
    for (const QString &directory : pluginDirectories)
        arguments << u"--plugin-dir"_s << directory;
    if (!pluginDirectories.isEmpty())
        arguments << u"--strict-mcp-config"_s << u"--mcp-config"_s << u"{\"mcpServers\":{}}"_s;
    return arguments;
}

QStringList ClaudeCommand::arguments(const DevelopmentAgent &agent,
                                     const ClaudeDevelopmentConfig &config,
                                     DevelopmentAccess access,
                                     const QString &model,
                                     const QString &scratchDirectory,
                                     const QList<DevelopmentAttachment> &attachments)
{
    const bool fullAccess = access == DevelopmentAccess::fullAccess;
    const bool workspaceWrite = access == DevelopmentAccess::workspaceWrite;
    QStringList arguments{u"--bare"_s};
    arguments << pluginArguments(config.pluginDirectories);
    // Print mode accepts stream-json output only together with --verbose, so these two stay
    // paired.
    arguments << u"--print"_s << u"--verbose"_s << u"--no-session-persistence"_s
              << u"--input-format"_s << u"stream-json"_s << u"--output-format"_s << u"stream-json"_s
              << u"--model"_s << model << u"--permission-mode"_s
              << (fullAccess ? u"bypassPermissions"_s : u"dontAsk"_s);
    // Full access passes no --tools and so keeps the agent's own set. Read-only gets
    // Read,Glob,Grep; workspace write gets these, the three edit tools and Bash.
    if (!fullAccess) {
        QStringList tools{u"Read"_s, u"Glob"_s, u"Grep"_s};
        if (access != DevelopmentAccess::readOnly)
            tools << u"Edit"_s << u"Write"_s << u"MultiEdit"_s;
        if (workspaceWrite)
            tools << u"Bash"_s;
        arguments << u"--tools"_s << tools.join(u',');
    }

    Json settings = Json::object();
    // The setting is a shell command whose output is the credential. Each path is quoted
    // separately, so one with a space stays a single word.
    settings["apiKeyHelper"] =
        shellQuoted(agent.executable) + u' ' + shellQuoted(config.credential);
    if (!fullAccess) {
        Json permissions = Json::object();
        permissions["allow"] = workspaceWrite ? Json::array({"Edit(./**)"}) : Json::array();
        permissions["deny"] = Json::array({denyRead(scratchDirectory),
                                           denyRead(config.sessionsDirectory),
                                           "Read(~/.kestrin/**)"});
        // The folder sits beside the scratch directory: /run/scratch gives /run/attachments. A
        // trailing slash on scratchDirectory would put it inside instead.
        if (!attachments.isEmpty()) {
            permissions["additionalDirectories"] =
                Json::array({QFileInfo(scratchDirectory).path() + u"/attachments"_s});
        }
        settings["permissions"] = std::move(permissions);
    }
    if (workspaceWrite) {
        // Shell commands can read files without the Read tool, so the denied folders are repeated
        // here, as plain paths and not as rules. If the sandbox cannot start, the run fails rather
        // than going on without it.
        settings["sandbox"] =
            Json{{"enabled", true},
                 {"failIfUnavailable", true},
                 {"allowUnsandboxedCommands", false},
                 {"network", Json{{"allowedDomains", Json::array()}}},
                 {"filesystem",
                  Json{{"denyRead",
                        Json::array({scratchDirectory, "~/.kestrin", config.sessionsDirectory})}}}};
    }
    arguments << u"--settings"_s << compactJson(settings);
    return arguments;
}

QString ClaudeCommand::imageMediaType(const QString &path)
{
    // Case does not matter: photo.JPEG gives image/jpeg. An unknown or missing extension falls
    // through to image/png.
    const qsizetype point = path.lastIndexOf(u'.');
    const QString extension = point < 0 ? QString() : path.sliced(point + 1).toLower();
    if (extension == u"jpg"_s || extension == u"jpeg"_s)
        return u"image/jpeg"_s;
    if (extension == u"gif"_s)
        return u"image/gif"_s;
    if (extension == u"webp"_s)
        return u"image/webp"_s;
    return u"image/png"_s;
}

QByteArray ClaudeCommand::input(const QString &prompt,
                                const QList<DevelopmentAttachment> &attachments)
{
    Json content = Json::array();
    content.push_back(Json{{"type", "text"}, {"text", prompt}});
    for (const DevelopmentAttachment &attachment : attachments) {
        // Other kinds of attachment add nothing to the message.
        if (attachment.kind != DevelopmentAttachmentKind::image)
            continue;
        QFile file(attachment.path);
        if (!file.open(QIODevice::ReadOnly))
            throw DevelopmentFileSystemException(attachment.path, file.errorString());
        const QByteArray data = file.readAll();
        // readAll() returns what it got even after an error, so without this test a truncated
        // image could be sent.
        if (file.error() != QFileDevice::NoError)
            throw DevelopmentFileSystemException(attachment.path, file.errorString());
        content.push_back(Json{{"type", "image"},
                               {"source",
                                Json{{"type", "base64"},
                                     {"media_type", imageMediaType(attachment.path)},
                                     {"data", data.toBase64().toStdString()}}}});
    }
    const Json line{{"type", "user"},
                    {"message", Json{{"role", "user"}, {"content", std::move(content)}}}};
    // The message must stay on one line, as a line feed ends it; dump() escapes those inside the
    // prompt.
    return QByteArray::fromStdString(line.dump(-1, ' ', false, Json::error_handler_t::replace));
}
