/*
 * Turns the preparation script's result into two model lists and two optional defaults, then
 * answers questions from that snapshot. fromResult reads the four fields separately, so a
 * malformed default leaves the others usable. The const methods derive their answers from the
 * stored lists on each call and change nothing.
 */
#include "features/dev_agent/runtime/development_catalogue.h"

namespace {

DevelopmentCatalogue::Models modelsOf(const Json &result, std::string_view key)
{
    DevelopmentCatalogue::Models models;
    const Json &object = JsonRead::object(result, key);
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        if (entry.value().is_string())
            models.append({QString::fromStdString(entry.key()), JsonRead::toString(entry.value())});
    }
    return models;
}

std::optional<QString> defaultOf(const Json &result, std::string_view key)
{
    const Json *value = JsonRead::find(result, key);
    // A missing, null or numeric default becomes nullopt, which lets defaultModel fall through to
    // the other runtime.
    if (!value || !value->is_string())
        return std::nullopt;
    return JsonRead::toString(*value);
}

} // namespace

DevelopmentCatalogue DevelopmentCatalogue::fromResult(const Json &result)
{
    return {.codexModels = modelsOf(result, "codexModels"),
            .claudeModels = modelsOf(result, "claudeModels"),
            .codexDefault = defaultOf(result, "codexDefault"),
            .claudeDefault = defaultOf(result, "claudeDefault")};
}

DevelopmentCatalogue::Models DevelopmentCatalogue::merged() const
{
    Models models = codexModels;
    for (const QPair<QString, QString> &claude : claudeModels) {
        // The search covers entries appended by earlier passes, so a repeated Claude id overwrites
        // itself instead of appearing twice. Codex a, b with Claude b, c gives a, b, c.
        const auto same = std::find_if(
            models.begin(), models.end(), [&claude](const QPair<QString, QString> &model) {
                return model.first == claude.first;
            });
        if (same != models.end())
            same->second = claude.second;
        else
            models.append(claude);
    }
    return models;
}

QSet<QString> DevelopmentCatalogue::claudeIds() const
{
    QSet<QString> ids;
    for (const QPair<QString, QString> &model : claudeModels)
        ids.insert(model.first);
    return ids;
}

QString DevelopmentCatalogue::defaultModel() const
{
    return codexDefault.value_or(claudeDefault.value_or(QString()));
}

bool DevelopmentCatalogue::choosesClaude(std::optional<DevelopmentPluginRuntime> pluginRuntime,
                                         const std::optional<QString> &requestedModel) const
{
    // A forced runtime wins without a look at the ids. Otherwise an id listed by both runtimes
    // counts as Claude, in line with merged.
    if (pluginRuntime)
        return *pluginRuntime == DevelopmentPluginRuntime::Claude;
    return claudeIds().contains(requestedModel.value_or(defaultModel()));
}
