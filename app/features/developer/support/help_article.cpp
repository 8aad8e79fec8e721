#include "features/developer/support/help_article.h"

#include "core/iso_date_time.h"

HelpArticle HelpArticle::fromJson(const Json &json)
{
    const Json *updated = JsonRead::find(json, "updated_at");
    return {JsonRead::string(json, "slug"),
            JsonRead::string(json, "title"),
            JsonRead::string(json, "summary"),
            JsonRead::string(json, "category"),
            updated && updated->is_string() ? readIsoDateTime(JsonRead::toString(*updated))
                                            : std::nullopt,
            JsonRead::string(json, "prerequisites"),
            JsonRead::records<HelpStep>(JsonRead::array(json, "steps"))};
}
