#include "features/marketplace/catalog/marketplace_known_copy.h"

using namespace Qt::StringLiterals;

const MarketplaceKnownCopy::Table &MarketplaceKnownCopy::builtIn()
{
    // Empty until the catalogue names featured apps whose copy it does not manage itself.
    static const Table table;
    return table;
}

std::optional<MarketplaceKnownCopy::Texts>
MarketplaceKnownCopy::lookup(const Table &table, const QString &slug, const QString &languageCode)
{
    const QString key = slug.startsWith(u"ap-"_s) ? slug.mid(3) : slug;
    for (const Row &row : table) {
        if (row.slug == key)
            return languageCode == u"zh"_s ? row.chinese : row.english;
    }
    return std::nullopt;
}
