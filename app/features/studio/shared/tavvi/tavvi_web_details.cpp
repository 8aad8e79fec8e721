/*
 * Finds and creates the nested maps in which the document functions keep their details. Readers
 * follow tavviPath, which creates nothing; writers nest tavviEnsureMap calls, each returning the
 * map that the next one takes as its parent.
 */
#include "features/studio/shared/tavvi/tavvi_web_details.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_type_error.h"

using namespace Qt::StringLiterals;

qint64 tavviCurrentEpisode(const Json &document)
{
    const Json &number = tavviAt(document, "episodeNumber");
    if (number.is_null())
        return 1;
    if (!number.is_number_integer())
        throw TavviTypeError(u"The episode number is not an integer."_s);
    return number.get<qint64>();
}

std::string tavviKey(qint64 number)
{
    return std::to_string(number);
}

const Json &tavviPath(const Json &root, std::initializer_list<std::string_view> keys)
{
    const Json *value = &root;
    for (const std::string_view key : keys)
        value = &tavviAt(*value, key);
    return *value;
}

Json &tavviEnsureMap(Json &parent, std::string_view key)
{
    // On a map, operator[] adds a missing key as null, so absent and null take the same branch.
    Json &value = parent[std::string(key)];
    if (value.is_null())
        value = Json::object();
    else if (!value.is_object())
        throw TavviTypeError(
            u"\"%1\" is not a map."_s.arg(QString::fromUtf8(key.data(), key.size())));
    return value;
}
