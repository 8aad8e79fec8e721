/*
 * Turns the service's JSON into a result, strict about the two required texts and lenient about
 * the rest. The helpers reduce each member to trimmed text or nothing, which is what keeps empty
 * texts out of a parsed result.
 */
#include "features/chat/scanner/object_recognition_result.h"

#include "core/format_exception.h"

namespace {

// A non-string value and a string of only whitespace both come back as none, so callers need a
// single check.
std::optional<QString> trimmedText(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = JsonRead::toString(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> textAt(const Json &json, std::string_view key)
{
    const Json *value = JsonRead::find(json, key);
    return value ? trimmedText(*value) : std::nullopt;
}

QStringList textsAt(const Json &json, std::string_view key)
{
    QStringList texts;
    const Json *value = JsonRead::find(json, key);
    if (!value || !value->is_array())
        return texts;
    // Unusable entries are dropped and the order is kept: ["red", " ", 5] gives just red.
    for (const Json &entry : *value) {
        if (const std::optional<QString> text = trimmedText(entry))
            texts.append(*text);
    }
    return texts;
}

} // namespace

ObjectRecognitionResult ObjectRecognitionResult::fromJson(const Json &json)
{
    const std::optional<QString> title = textAt(json, "title");
    const std::optional<QString> summary = textAt(json, "summary");
    // Blank or mistyped counts as missing here too, since both texts went through trimmedText().
    if (!title || !summary)
        throw FormatException(QStringLiteral("Object recognition result is incomplete."));
    ObjectRecognitionResult result;
    result.title = *title;
    result.summary = *summary;
    result.category = textAt(json, "category");
    result.brand = textAt(json, "brand");
    result.model = textAt(json, "model");
    result.colors = textsAt(json, "colors");
    result.materials = textsAt(json, "materials");
    result.visibleText = textsAt(json, "visibleText");
    result.barcode = textAt(json, "barcode");
    result.condition = textAt(json, "condition");
    result.possibleUses = textsAt(json, "possibleUses");
    result.uncertainties = textsAt(json, "uncertainties");
    return result;
}
