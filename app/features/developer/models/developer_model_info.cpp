/*
 * Reads one catalogue model, trying several spellings for most fields. Its texts go through a
 * local reader that trims them and can supply a default, and the token limit uses the lenient
 * integer reader of the key records.
 */
#include "features/developer/models/developer_model_info.h"

#include "features/developer/guide/developer_docs_guide_read.h"
#include "features/developer/keys/api_key_record.h"
#include "features/developer/models/developer_model_names.h"

using namespace Qt::StringLiterals;

namespace {

QString text(const Json &json, JsonRead::Keys keys, const QString &fallback = {})
{
    // The text form of any value, trimmed; an empty result takes the fallback.
    const QString value = DeveloperDocsGuideRead::stringValue(JsonRead::firstPresent(json, keys));
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace

DeveloperModelInfo DeveloperModelInfo::fromJson(const Json &json)
{
    DeveloperModelInfo model;
    model.name = text(json, {"name", "model", "id"});
    const QString display = text(json, {"display_name", "displayName", "label"});
    const QString provider = text(json, {"provider"});
    // A blank type counts as missing too, so it also becomes "chat".
    model.modelType = text(json, {"model_type", "modelType", "type"}, u"chat"_s);
    model.maxTokens =
        ApiKeyRead::integerValue(JsonRead::firstPresent(json, {"max_tokens", "maxTokens"}));
    // This needs the name and provider read above; the display text itself is not kept.
    model.displayName = developerModelDisplayName(display, model.name, provider);
    return model;
}
