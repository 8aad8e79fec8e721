#pragma once

#include <QList>
#include <QString>

#include <utility>

// A media type as a part header carries it: type "/" subtype and "; name=value" parameters.
struct StudioMediaType
{
    QString type;
    QString subtype;
    QList<std::pair<QString, QString>> parameters;

    // Throws FormatException when text is not a media type. Type and subtype are lower-cased.
    static StudioMediaType parse(const QString &text);

    // "type/subtype; name=value", a value that is not a token quoted.
    QString toString() const;

    bool operator==(const StudioMediaType &) const = default;
};
