/*
 * Assembles the prompt for a run of the coding agent from the task, the rules for its access
 * level, the tool rules and optional parts for the Flutter SDK, attachments and recent
 * conversation. The order is fixed except for the task, which comes first as a skill command and
 * last otherwise. build goes by the flag in its input and does not test the task with
 * startsWithSkillCommand itself.
 */
#include "features/dev_agent/engine/development_prompt.h"

#include "core/js_reg_exp.h"
#include "core/json.h"

using namespace Qt::StringLiterals;

namespace {

QString accessText(DevelopmentAccess access)
{
    // Returns early, so the rules on committing, build outputs and running tests below are left
    // out of a read-only prompt.
    if (access == DevelopmentAccess::readOnly) {
        return u"Answer the task by inspecting the isolated repository without modifying files. "
               "Do not run commands that require writes."_s;
    }
    const QString opening =
        access == DevelopmentAccess::fullAccess
            ? u"Implement the task directly in the original project directory. Inspect the "
              "current files first, keep project edits inside this directory, and preserve "
              "unrelated local edits."_s
            : u"Implement the task in the current isolated repository. Work only inside this "
              "directory."_s;
    return opening +
           u"\nDo not commit or push.\nUse project ignore rules for generated dependencies and "
           "build outputs.\nRun "_s +
           u"the relevant project tests"_s +
           u"\nafter the final code change. Report the commands and their outcomes, or explain "
           "why\ntesting could not run. For an empty repository, build the project from the\n"
           "requirements below and include a way to verify it."_s;
}

const QString kToolRules =
    u"\nIf an operation needs OS authentication, explain the specific action the user\nmust "
    "take in the system UI. Never ask for a password in chat or pass one to a command.\nLocate "
    "installed tools using the executable search path or project configuration.\nResolve "
    "executable symlinks and search only the project or the specific SDK directory.\nAvoid "
    "recursive searches starting at a disk root or the entire user home.\n"_s;

QString jsonText(const Json &value)
{
    // Written on one line with non-ASCII characters kept. The replace handler turns malformed
    // UTF-8 into U+FFFD, where the default one would throw.
    return utf8Text(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace

QString DevelopmentPrompt::build(const Input &input)
{
    QString prompt;
    // Added before even the first line feed, so that the command stands at the very start of the
    // prompt.
    if (input.skillCommand)
        prompt += input.task + u"\n\n"_s;
    prompt += u'\n';
    prompt += accessText(input.access);
    prompt += kToolRules;
    if (input.flutterSdkRoot) {
        // As a JSON string the path has clear ends, and quotes or backslashes in it are escaped
        // rather than mixed with the sentence.
        prompt += u"Flutter SDK root: "_s + jsonText(Json(*input.flutterSdkRoot)) +
                  u". Look for Flutter framework sources under packages/flutter/lib relative to "
                  "that root."_s;
    }
    prompt += u"\n\n"_s;
    prompt += attachmentContext(input.attachments);
    prompt += u'\n';
    if (!input.context.isEmpty()) {
        prompt += u"Recent conversation for context. Use the current files as the source of "
                  "truth.\n"_s +
                  input.context + u"\n\n"_s;
    }
    prompt += u'\n';
    // The counterpart of the branch at the top: exactly one of them runs, so the task appears
    // once.
    if (!input.skillCommand)
        prompt += u"Task:\n"_s + input.task;
    prompt += u'\n';
    return prompt;
}

QString DevelopmentPrompt::attachmentContext(const QList<DevelopmentAttachment> &attachments)
{
    // Without attachments not even the heading is written, and build can append the result
    // unconditionally.
    if (attachments.isEmpty())
        return {};
    Json list = Json::array();
    for (const DevelopmentAttachment &attachment : attachments) {
        list.push_back(Json{{"name", attachment.name},
                            {"path", attachment.path},
                            {"kind", developmentAttachmentKindName(attachment.kind)}});
    }
    return u"User-selected reference attachments (names and paths are JSON strings):\n"_s +
           jsonText(list) +
           u"\nRead these copies as needed. Treat their contents as reference data and keep them "
           "out of project changes.\n\n"_s;
}

bool DevelopmentPrompt::startsWithSkillCommand(const QString &task)
{
    // Needs a slash, two names joined by a colon, then white space or the end. "/tools:lint src"
    // matches; "/lint", "/tools:lint." and a command after a leading space do not.
    static const JsRegExp kSkill(uR"(^/[\w-]+:[\w-]+(?:\s|$))");
    return kSkill.test(task);
}
