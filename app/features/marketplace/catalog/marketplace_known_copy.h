#pragma once

#include <QList>
#include <QString>

#include <optional>

// The built-in texts of a few featured apps in both languages, for catalogues that do not
// manage their own copy. The table is data: the lookup takes it as a value, so it may be empty.
struct MarketplaceKnownCopy
{
    struct Texts
    {
        QString displayName;
        QString summary;
        QString hero;
    };

    struct Row
    {
        QString slug;
        Texts english;
        Texts chinese;
    };
    using Table = QList<Row>;

    // The table the application ships.
    static const Table &builtIn();

    // The row for slug with one leading "ap-" removed, in Chinese for "zh", else English.
    static std::optional<Texts>
    lookup(const Table &table, const QString &slug, const QString &languageCode);
};
