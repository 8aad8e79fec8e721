/*
 * Translates Claude's output objects, one call each, into item and turn events that go straight to
 * the handler. Assistant blocks report texts and open tool uses, user blocks close those by id,
 * and the result object ends the turn. The open tool uses, the texts already reported and the flag
 * for a seen message carry over between calls and are not reset at the end of a turn, so an
 * instance serves one turn and needs the objects in the order they were written.
 */
#include "features/dev_agent/engine/claude_events.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Returns the JSON value itself, so that it can be copied into an event unconverted; null when the
// key is missing or holds no string.
const Json *textAt(const Json &json, std::string_view key)
{
    const Json *value = JsonRead::find(json, key);
    return value && value->is_string() ? value : nullptr;
}

// value must hold a string, as get_ref throws for another type; callers test this first.
QString textOf(const Json &value)
{
    return utf8Text(value.get_ref<const std::string &>());
}

} // namespace

// The handler is called without a test, so it must not be empty.
ClaudeEvents::ClaudeEvents(EventHandler onEvent) : m_onEvent(std::move(onEvent))
{}

// Other types are dropped without an event, as are assistant and user messages whose content is
// not an array.
void ClaudeEvents::handle(const Json &output)
{
    const QString type = JsonRead::string(output, "type");
    const Json *message = JsonRead::find(output, "message");
    const Json *content =
        message && message->is_object() ? JsonRead::find(*message, "content") : nullptr;
    const bool hasContent = content && content->is_array();
    if (type == u"assistant"_s && hasContent)
        handleAssistant(*message, *content);
    else if (type == u"user"_s && hasContent)
        handleUser(*content);
    else if (type == u"result"_s)
        handleResult(output);
}

void ClaudeEvents::handleAssistant(const Json &message, const Json &content)
{
    const Json *messageId = JsonRead::find(message, "id");
    for (const Json &block : content) {
        if (!block.is_object())
            continue;
        const QString type = JsonRead::string(block, "type");
        if (type == u"text"_s) {
            const Json *text = textAt(block, "text");
            // A blank text leaves m_messageSeen unset, so the result's text can still be reported
            // at the end.
            if (!text || textOf(*text).trimmed().isEmpty())
                continue;
            // The id is keyed by its JSON form, which works for any type. A text without an id
            // cannot be recognised as a repeat and is reported each time.
            if (messageId && !messageId->is_null()) {
                const QPair<QString, QString> seen{
                    utf8Text(messageId->dump(-1, ' ', false, Json::error_handler_t::replace)),
                    textOf(*text)};
                if (m_seenMessages.contains(seen))
                    continue;
                m_seenMessages.insert(seen);
            }
            m_messageSeen = true;
            m_onEvent(Json{{"type", "item.completed"},
                           {"item", Json{{"type", "agent_message"}, {"text", *text}}}});
        } else if (type == u"tool_use"_s) {
            const Json *id = textAt(block, "id");
            // A repeat is ignored only while the tool use is open; once its result has arrived,
            // the same id would start a new item.
            if (!id || m_openToolUses.contains(textOf(*id)))
                continue;
            Json item{{"id", *id}};
            const Json *input = JsonRead::find(block, "input");
            const Json *command = input && input->is_object() ? textAt(*input, "command") : nullptr;
            // Only Bash with a string command counts as a command. The other tools, built-in ones
            // included, are reported as tool calls, with null for a missing name or input.
            if (JsonRead::string(block, "name") == u"Bash"_s && command) {
                item["type"] = "command_execution";
                item["command"] = *command;
            } else {
                item["type"] = "mcp_tool_call";
                const Json *name = JsonRead::find(block, "name");
                item["tool"] = name ? *name : Json();
                item["arguments"] = input ? *input : Json();
            }
            // The stored copy lets the completed event repeat the fields of the started one.
            m_openToolUses.insert(textOf(*id), item);
            m_onEvent(Json{{"type", "item.started"}, {"item", item}});
        }
    }
}

void ClaudeEvents::handleUser(const Json &content)
{
    for (const Json &block : content) {
        if (!block.is_object() || JsonRead::string(block, "type") != u"tool_result"_s)
            continue;
        const Json *id = textAt(block, "tool_use_id");
        if (!id)
            continue;
        const auto open = m_openToolUses.find(textOf(*id));
        // A result without an open tool use is dropped, so a completed tool item always follows
        // its started one.
        if (open == m_openToolUses.end())
            continue;
        // Copied before erase(), which destroys the stored item.
        Json item = *open;
        m_openToolUses.erase(open);
        const Json *isError = JsonRead::find(block, "is_error");
        item["status"] =
            isError && isError->is_boolean() && isError->get<bool>() ? "failed" : "completed";
        QString output;
        const Json *result = JsonRead::find(block, "content");
        // The content is a string or a list of blocks. Two text blocks "a" and "b" with an image
        // between them give "a", a line feed and "b"; other content gives an empty output.
        if (result && result->is_string()) {
            output = textOf(*result);
        } else if (result && result->is_array()) {
            QStringList texts;
            for (const Json &entry : *result) {
                if (const Json *text = entry.is_object() ? textAt(entry, "text") : nullptr)
                    texts.append(textOf(*text));
            }
            output = texts.join(u'\n');
        }
        item["aggregated_output"] = output;
        m_onEvent(Json{{"type", "item.completed"}, {"item", std::move(item)}});
    }
}

void ClaudeEvents::handleResult(const Json &output)
{
    const Json *isError = JsonRead::find(output, "is_error");
    const bool error = isError && isError->is_boolean() && isError->get<bool>();
    // Both signs must agree: a success subtype with is_error true is a failure.
    if (JsonRead::string(output, "subtype") == u"success"_s && !error) {
        const Json *result = textAt(output, "result");
        // The result's text stands in only when no assistant text was reported; otherwise the
        // answer would appear twice.
        if (!m_messageSeen && result) {
            m_onEvent(Json{{"type", "item.completed"},
                           {"item", Json{{"type", "agent_message"}, {"text", *result}}}});
        }
        m_onEvent(Json{{"type", "turn.completed"}});
        return;
    }
    Json reason;
    const Json *errors = JsonRead::find(output, "errors");
    const Json *result = JsonRead::find(output, "result");
    // The first source that has something wins: errors, then result, then subtype, else null. An
    // empty errors array falls through to result.
    if (errors && errors->is_array() && !errors->empty()) {
        QStringList lines;
        for (const Json &entry : *errors)
            lines.append(entry.is_string() ? textOf(entry)
                                           : utf8Text(entry.dump(
                                                 -1, ' ', false, Json::error_handler_t::replace)));
        reason = lines.join(u'\n');
    } else if (result && !result->is_null()) {
        reason = *result;
    } else {
        const Json *subtype = JsonRead::find(output, "subtype");
        reason = subtype ? *subtype : Json();
    }
    m_onEvent(Json{{"type", "turn.failed"}, {"error", reason}});
}
