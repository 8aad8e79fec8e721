/*
 * Turns gateway rows, catalogue rows and key rows into what the guide shows. mapRows keeps the
 * usable rows, catalogueIndex files the catalogue by name, and modelFromPublic merges a gateway
 * row with the entry its caller found, preferring the catalogue's values. maskedKey works on the
 * key rows alone. Field texts pass through stringValue, which accepts numbers and flags as well.
 */
#include "features/developer/guide/developer_docs_guide_read.h"

#include "features/developer/docs/developer_docs_read.h"

using namespace Qt::StringLiterals;

namespace DeveloperDocsGuideRead {

namespace {

QString numberText(const Json &value)
{
    // Integers bypass double, which would lose digits above 2^53; unsigned ones are read as such
    // because they may exceed the range of qint64.
    if (value.is_number_integer())
        return value.is_number_unsigned() ? QString::number(value.get<quint64>())
                                          : QString::number(value.get<qint64>());
    const double number = value.get<double>();
    // 17 significant digits are enough to restore a double. This text remains when the loop finds
    // no match, as for NaN, which equals nothing.
    QString text = QString::number(number, 'g', 17);
    // The shortest text that reads back as the same number, with a decimal point kept.
    for (int precision = 1; precision <= 17; ++precision) {
        const QString candidate = QString::number(number, 'g', precision);
        if (candidate.toDouble() == number) {
            text = candidate;
            break;
        }
    }
    // 2.0 is found as "2" and becomes "2.0"; 100.0 is found as "1e+02" and stays so, since an
    // exponent already marks it as no integer.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u"inf") &&
        !text.contains(u"nan"))
        text += u".0"_s;
    return text;
}

// Only one value is read: if it is present but empty, fallback is used and the later keys are not
// consulted.
QString firstText(const Json &row, JsonRead::Keys keys, const QString &fallback)
{
    return stringValue(JsonRead::firstPresent(row, keys), fallback);
}

} // namespace

QString stringValue(const Json *value, const QString &fallback)
{
    if (!value || value->is_null())
        return fallback;
    // Lists and objects end up as compact JSON; invalid UTF-8 in them is replaced, because dump
    // would throw on it by default.
    QString text;
    if (value->is_string())
        text = utf8Text(value->get_ref<const std::string &>());
    else if (value->is_boolean())
        text = value->get<bool>() ? u"true"_s : u"false"_s;
    else if (value->is_number())
        text = numberText(*value);
    else
        text = QString::fromStdString(value->dump(-1, ' ', false, Json::error_handler_t::replace));
    return text.isEmpty() ? fallback : text;
}

QString stringValue(const Json &value, const QString &fallback)
{
    return stringValue(&value, fallback);
}

QList<Json> mapRows(const Json &list)
{
    return DeveloperDocsRead::listValue(list);
}

QHash<QString, Json> catalogueIndex(const QList<Json> &rows)
{
    QHash<QString, Json> index;
    for (const Json &row : rows)
        index.insert(stringValue(JsonRead::find(row, "name")), row);
    // Rows with a missing, null or empty name all landed under the empty key, so one removal drops
    // them together.
    index.remove(QString());
    return index;
}

DeveloperDocsGuideModel modelFromPublic(const Json &gatewayRow, const Json *catalogueEntry)
{
    // An empty object stands in for a missing entry, so that the lookups below fall through to the
    // gateway row or the defaults without a branch of their own.
    static const Json kNone = Json::object();
    const Json &entry = catalogueEntry ? *catalogueEntry : kNone;
    const QString publicId = stringValue(JsonRead::find(gatewayRow, "id"));
    DeveloperDocsGuideModel model;
    // The gateway's id is the fallback for id, name and display name alike, so a model the
    // catalogue lacks goes by its public id throughout.
    model.id = stringValue(JsonRead::find(entry, "id"), publicId);
    model.name = stringValue(JsonRead::find(entry, "name"), publicId);
    model.displayName = firstText(entry, {"display_name", "displayName"}, publicId);
    // The first present value decides, even when it reads empty.
    const Json *provider = JsonRead::firstPresent(entry, {"provider"});
    if (!provider)
        provider = JsonRead::firstPresent(gatewayRow, {"owned_by"});
    // provider is still a null pointer when neither row has one; stringValue accepts that and
    // gives the default.
    model.provider = stringValue(provider, u"KESTRIN"_s);
    const Json *type = JsonRead::firstPresent(entry, {"model_type", "modelType"});
    if (!type)
        type = JsonRead::firstPresent(gatewayRow, {"type"});
    model.type = stringValue(type, u"chat"_s);
    const Json *tokens = JsonRead::firstPresent(entry, {"max_tokens", "maxTokens"});
    // An absent limit and an unreadable one both give 0; the text "8192" counts as 8192.
    model.maxTokens = tokens ? DeveloperDocsRead::intValue(*tokens) : 0;
    return model;
}

QString maskedKey(const QList<Json> &keyRows)
{
    // A row must pass all three tests. An active gateway key without a prefix does not end the
    // search; the next row is tried.
    for (const Json &row : keyRows) {
        if (stringValue(JsonRead::find(row, "status")) != u"active")
            continue;
        if (firstText(row, {"token_type", "tokenType"}, {}) != u"gateway")
            continue;
        const QString prefix = firstText(row, {"display_prefix", "displayPrefix"}, {});
        if (!prefix.isEmpty())
            return prefix + QString(kMaskBullets, QChar(0x2022));
    }
    return kKeyPlaceholder;
}

} // namespace DeveloperDocsGuideRead
