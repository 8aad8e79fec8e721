/*
 * Translates the JSON events of one agent run into activities and passes them to the callback,
 * keeping the latest agent message back as a possible reply. Items go through itemOrder first,
 * which lets the started and completed events of one id share a number, and then to a branch
 * chosen by type. Diagnostics and items draw on the same counter. The held message leaves either
 * through takeHeldMessage or through releaseHeldMessage, and both empty the slot.
 */
#include "features/dev_agent/engine/development_event_handler.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// A key holding JSON null counts as absent, so "error": null does not mark a tool call as failed.
bool isPresent(const Json &item, std::string_view key)
{
    const Json *value = JsonRead::find(item, key);
    return value && !value->is_null();
}

const Json *textAt(const Json &json, std::string_view key)
{
    const Json *value = JsonRead::find(json, key);
    return value && value->is_string() ? value : nullptr;
}

QString textOf(const Json &value)
{
    return utf8Text(value.get_ref<const std::string &>());
}

// Invalid UTF-8 is replaced instead of making dump throw, so a garbled argument cannot end the
// handling of the event.
QString compactJson(const Json &value)
{
    return utf8Text(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace

DevelopmentEventHandler::DevelopmentEventHandler(ActivityHandler onActivity)
    : m_onActivity(std::move(onActivity))
{}

// Recurses through nested values: {"a": 1, "b": ["x", null]} becomes {a: 1, b: [x, null]}, with
// inner texts unquoted.
QString DevelopmentEventHandler::valueText(const Json &value)
{
    if (value.is_string())
        return textOf(value);
    if (value.is_object()) {
        QStringList pairs;
        for (auto it = value.cbegin(); it != value.cend(); ++it)
            pairs.append(utf8Text(it.key()) + u": "_s + valueText(it.value()));
        return u'{' + pairs.join(u", "_s) + u'}';
    }
    if (value.is_array()) {
        QStringList items;
        for (const Json &entry : value)
            items.append(valueText(entry));
        return u'[' + items.join(u", "_s) + u']';
    }
    return compactJson(value);
}

void DevelopmentEventHandler::handleEvent(const Json &event)
{
    const QString type = JsonRead::string(event, "type");
    if (type == u"turn.completed"_s) {
        m_completed = true;
    } else if (type == u"turn.failed"_s || type == u"error"_s) {
        // An error object is written out whole: {"message": "quota"} gives the title {message:
        // quota}. Without either key nothing is shown.
        const Json *error = JsonRead::firstPresent(event, {"error", "message"});
        if (!error)
            return;
        show({.order = m_nextOrder++,
              .kind = DevelopmentActivityKind::diagnostic,
              .title = valueText(*error),
              .failed = true});
    } else if (type == u"item.started"_s || type == u"item.completed"_s) {
        const Json *item = JsonRead::find(event, "item");
        if (item && item->is_object())
            handleItem(*item, type == u"item.started"_s);
    }
}

void DevelopmentEventHandler::handleDiagnostic(const QString &line)
{
    if (line.trimmed().isEmpty())
        return;
    show({.order = m_nextOrder++, .kind = DevelopmentActivityKind::diagnostic, .title = line});
}

// With the counter at 4, for example, starting item a claims 4, a repeated start returns 4 again,
// and completing it returns 4 and forgets a. Forgetting lets a later item reuse the id under a new
// number.
qint64 DevelopmentEventHandler::itemOrder(const Json &item, bool started)
{
    const Json *id = textAt(item, "id");
    if (!id)
        return m_nextOrder++;
    const QString key = textOf(*id);
    if (started) {
        const auto known = m_itemOrders.constFind(key);
        if (known != m_itemOrders.cend())
            return *known;
        const qint64 order = m_nextOrder++;
        m_itemOrders.insert(key, order);
        return order;
    }
    const auto known = m_itemOrders.find(key);
    if (known == m_itemOrders.end())
        return m_nextOrder++;
    const qint64 order = *known;
    m_itemOrders.erase(known);
    return order;
}

// The order is drawn before the type is looked at, so an item that shows nothing still uses up a
// number.
void DevelopmentEventHandler::handleItem(const Json &item, bool started)
{
    const qint64 order = itemOrder(item, started);
    const QString type = JsonRead::string(item, "type");
    if (type == u"command_execution"_s) {
        handleCommand(item, order, started);
    } else if (type == u"mcp_tool_call"_s || type == u"web_search"_s) {
        handleTool(item, order, started);
    } else if (type == u"agent_message"_s && !started) {
        const Json *text = textAt(item, "text");
        if (!text || textOf(*text).trimmed().isEmpty())
            return;
        // Only the last message can be the reply, so an earlier one is shown once another arrives.
        // It keeps the number from its own arrival although later activities may already have been
        // shown, so the order field, not the sequence of callbacks, gives its position.
        releaseHeldMessage();
        m_held = DevelopmentActivity{.order = m_nextOrder++,
                                     .kind = DevelopmentActivityKind::message,
                                     .title = textOf(*text)};
    } else if (type == u"file_change"_s && !started) {
        const Json *changes = JsonRead::find(item, "changes");
        if (!changes || !changes->is_array())
            return;
        // Each changed path becomes an activity of its own with a fresh number; a kind other than
        // add or delete counts as an edit.
        for (const Json &change : *changes) {
            const Json *path = textAt(change, "path");
            if (!change.is_object() || !path)
                continue;
            const QString kind = JsonRead::string(change, "kind");
            show({.order = m_nextOrder++,
                  .kind = kind == u"add"_s      ? DevelopmentActivityKind::fileAdded
                          : kind == u"delete"_s ? DevelopmentActivityKind::fileRemoved
                                                : DevelopmentActivityKind::fileEdited,
                  .title = textOf(*path)});
        }
    }
}

void DevelopmentEventHandler::handleCommand(const Json &item, qint64 order, bool started)
{
    const Json *command = textAt(item, "command");
    if (!command || textOf(*command).isEmpty())
        return;
    const Json *exitCode = JsonRead::find(item, "exit_code");
    // Either sign is enough: a failed status, or a non-zero integer exit code whatever the status
    // says.
    const bool failed = JsonRead::string(item, "status") == u"failed"_s ||
                        (exitCode && exitCode->is_number_integer() && *exitCode != 0);
    QStringList details;
    if (!started) {
        if (const Json *output = textAt(item, "aggregated_output")) {
            // Only trailing white space goes, so leading indentation survives. Output "ok" with a
            // final line break and exit code 0 gives two lines, "ok" and "[exit: 0]".
            QString text = textOf(*output);
            while (!text.isEmpty() && text.back().isSpace())
                text.chop(1);
            if (!text.isEmpty())
                details.append(text);
        }
        if (isPresent(item, "exit_code"))
            details.append(u"[exit: "_s + valueText(*exitCode) + u']');
        else if (const Json *status = textAt(item, "status"))
            details.append(textOf(*status));
    }
    show({.order = order,
          .kind = DevelopmentActivityKind::command,
          .title = textOf(*command),
          .details = details.join(u'\n'),
          .running = started,
          .failed = failed});
}

void DevelopmentEventHandler::handleTool(const Json &item, qint64 order, bool started)
{
    QString title;
    if (JsonRead::string(item, "type") == u"web_search"_s) {
        if (const Json *query = textAt(item, "query"))
            title = textOf(*query);
    } else {
        // Server docs and tool search give "docs / search"; if one is missing, the other stands
        // alone.
        QStringList parts;
        for (const std::string_view key : {std::string_view("server"), std::string_view("tool")}) {
            if (const Json *part = textAt(item, key))
                parts.append(textOf(*part));
        }
        title = parts.join(u" / "_s);
    }
    if (title.isEmpty())
        return;
    const bool hasError = isPresent(item, "error");
    QStringList details;
    if (isPresent(item, "arguments"))
        details.append(compactJson(*JsonRead::find(item, "arguments")));
    if (hasError)
        details.append(compactJson(*JsonRead::find(item, "error")));
    show({.order = order,
          .kind = DevelopmentActivityKind::tool,
          .title = title,
          .details = details.join(u'\n'),
          .running = started,
          .failed = JsonRead::string(item, "status") == u"failed"_s || hasError});
}

// Clears the slot, so a later releaseHeldMessage cannot show the reply a second time.
std::optional<QString> DevelopmentEventHandler::takeHeldMessage()
{
    std::optional<QString> text;
    if (m_held)
        text = m_held->title;
    m_held.reset();
    return text;
}

void DevelopmentEventHandler::releaseHeldMessage()
{
    if (!m_held)
        return;
    // Copied and cleared before the callback runs, so a handler that calls back in does not find
    // the same message again.
    const DevelopmentActivity held = *m_held;
    m_held.reset();
    show(held);
}

void DevelopmentEventHandler::show(DevelopmentActivity activity)
{
    if (m_onActivity)
        m_onActivity(activity);
}
