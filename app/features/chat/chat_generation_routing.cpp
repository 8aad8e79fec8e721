/*
 * Chooses the mode and model for an outgoing message. Keyword patterns suggest text or image, the
 * chosen model's kind decides when they are silent or contradictory, and a mismatch moves the
 * message to the default model of the other kind with a notice. If no such model is available, the
 * message stays with the selection.
 */
#include "features/chat/chat_generation_routing.h"

#include "core/js_reg_exp.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Patterns
{
    std::vector<JsRegExp> text;
    std::vector<JsRegExp> image;
};

// The patterns are compiled once, at the first call, and shared by later ones; initialisation of a
// local static is thread-safe.
const Patterns &patterns()
{
    static const Patterns compiled = [] {
        Patterns all;
// The included file is expanded inside this lambda: each entry's first argument must be text or
// image, as it names the member of Patterns to append to.
#define KESTRIN_GENERATION_PATTERN(list, ignoreCase, pattern)                                      \
    all.list.emplace_back(QStringView(pattern), ignoreCase);
#include "features/chat/chat_generation_patterns.inc"
#undef KESTRIN_GENERATION_PATTERN
        return all;
    }();
    return compiled;
}

bool anyMatches(const std::vector<JsRegExp> &list, const QString &text)
{
    for (const JsRegExp &pattern : list) {
        if (pattern.test(text))
            return true;
    }
    return false;
}

} // namespace

std::optional<ChatGenerationMode> ChatGenerationRouting::keywordMode(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const bool image = anyMatches(patterns().image, trimmed);
    const bool asksText = anyMatches(patterns().text, trimmed);
    // Equal results mean both lists matched or neither did, and neither case gives a clear wish.
    if (image == asksText)
        return std::nullopt;
    return image ? ChatGenerationMode::image : ChatGenerationMode::text;
}

ChatGenerationRouting ChatGenerationRouting::resolve(const QString &prompt,
                                                     bool agentic,
                                                     const QList<ChatModelInfo> &models,
                                                     const std::optional<QString> &selectedModelId)
{
    if (agentic)
        return {ChatGenerationMode::text, selectedModelId, std::nullopt};
    // The lookup does not skip unavailable models, so an unavailable selection still determines
    // the kind here.
    const std::optional<ChatModelInfo> chosen = modelForId(models, selectedModelId);
    const bool chosenIsImage = chosen && isImageGenerationModel(*chosen);
    // A clear keyword wish outranks the chosen model's kind: with a text model chosen and a prompt
    // matching only image patterns, the mode is image.
    const ChatGenerationMode mode = keywordMode(prompt).value_or(
        chosenIsImage ? ChatGenerationMode::image : ChatGenerationMode::text);
    if (chosenIsImage) {
        if (mode == ChatGenerationMode::text) {
            // Without an available text model the message falls through to the chosen image model,
            // in image mode and with no notice.
            if (const std::optional<ChatModelInfo> text = defaultTextModel(models))
                return {ChatGenerationMode::text, text->id, ChatRoutingNotice::textOnImage};
        }
        return {ChatGenerationMode::image, chosen->id, std::nullopt};
    }
    if (mode == ChatGenerationMode::image) {
        // Without an available image model the request goes out as text after all, even though the
        // keywords asked for an image.
        if (const std::optional<ChatModelInfo> image = defaultImageModel(models))
            return {ChatGenerationMode::image, image->id, ChatRoutingNotice::imageOnText};
    }
    // A selected id that is not in the list is passed on unchanged rather than dropped.
    return {ChatGenerationMode::text,
            chosen ? std::optional(chosen->id) : selectedModelId,
            std::nullopt};
}

bool isImageGenerationModel(const ChatModelInfo &model)
{
    // A model type that is present settles the matter, even an empty or unknown one; the category
    // is then not consulted.
    if (model.modelType)
        return *model.modelType == u"image";
    return model.category == u"image";
}

std::optional<ChatModelInfo>
defaultModelWhere(const QList<ChatModelInfo> &models,
                  const std::function<bool(const ChatModelInfo &)> &accepts)
{
    std::optional<ChatModelInfo> first;
    for (const ChatModelInfo &model : models) {
        // Skipped before the default flag is looked at, so an unavailable default never wins.
        if (model.unavailable || !accepts(model))
            continue;
        if (model.isDefault)
            return model;
        // Remembered while the search goes on, since a default may still follow: for a plain A and
        // then a default B, B is returned.
        if (!first)
            first = model;
    }
    return first;
}

std::optional<ChatModelInfo> defaultTextModel(const QList<ChatModelInfo> &models)
{
    return defaultModelWhere(
        models, [](const ChatModelInfo &model) { return !isImageGenerationModel(model); });
}

std::optional<ChatModelInfo> defaultImageModel(const QList<ChatModelInfo> &models)
{
    return defaultModelWhere(
        models, [](const ChatModelInfo &model) { return isImageGenerationModel(model); });
}

std::optional<ChatModelInfo> modelForId(const QList<ChatModelInfo> &models,
                                        const std::optional<QString> &id)
{
    if (!id || id->isEmpty())
        return std::nullopt;
    for (const ChatModelInfo &model : models) {
        if (model.id == *id)
            return model;
    }
    return std::nullopt;
}
