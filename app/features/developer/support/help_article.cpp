/*
 * Reads a help article with its steps and decides whether it fits a search. Matching works on the
 * article's own text in memory, so a list can be filtered again without another request.
 */
#include "features/developer/support/help_article.h"

#include "core/iso_date_time.h"

#include <QRegularExpression>
#include <QStringList>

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

bool HelpArticle::matches(const QString &search, const QString &filter) const
{
    // The category is compared exactly, including case.
    if (!filter.isEmpty() && filter != category)
        return false;
    QStringList parts{title, summary, prerequisites};
    for (const HelpStep &step : steps)
        parts.append(step.text);
    // Joining with blanks keeps a word from matching across the border of two fields.
    const QString searched = parts.join(u' ').toLower();
    static const QRegularExpression kWhiteSpace(QStringLiteral("\\s+"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    const QStringList pieces = search.toLower().trimmed().split(kWhiteSpace, Qt::SkipEmptyParts);
    // The pieces are found as substrings, in any order: "bill" finds "Billing". A blank search has
    // no pieces and matches.
    for (const QString &piece : pieces) {
        if (!searched.contains(piece))
            return false;
    }
    return true;
}
