/*
 * Reads an update offer out of a server's JSON answer, accepting two spellings of the field names.
 * parse() picks the object to read, lets the upgrade type decide whether there is an offer, then
 * fills the fields through textOf(), which takes the first key with a non-null value.
 */
#include "core/app_version_update.h"

#include <optional>
#include <string_view>

namespace {

// The value under the first key that holds something other than null.
const Json *firstPresent(const Json &json, JsonRead::Keys keys)
{
    for (std::string_view key : keys) {
        const Json *value = JsonRead::find(json, key);
        if (value && !value->is_null())
            return value;
    }
    return nullptr;
}

// The value as text; numbers and flags by their JSON form, so a build number sent as 42
// and one sent as "42" read the same.
std::optional<QString> textOf(const Json &json, JsonRead::Keys keys)
{
    const Json *value = firstPresent(json, keys);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return JsonRead::toString(*value);
    return QString::fromUtf8(toJsonBytes(*value));
}

// Gives 0 for text that is not a whole base-10 integer or does not fit 64 bits: "42" gives 42,
// "42.0" gives 0.
qint64 decimalInteger(const QString &text)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    return ok ? number : 0;
}

// Text that cannot be resolved comes back unchanged. A path such as "/files/a" takes the base's
// scheme and host, while an absolute URL keeps its own.
QString resolved(const QString &text, const QUrl &base)
{
    const QUrl reference(text);
    if (!base.isValid() || !reference.isValid())
        return text;
    const QUrl url = base.resolved(reference);
    return url.isValid() ? url.toString(QUrl::FullyEncoded) : text;
}

} // namespace

std::optional<AppVersionUpdate> AppVersionUpdate::parse(const Json &body,
                                                        const std::optional<QUrl> &downloadBase)
{
    if (!body.is_object())
        return std::nullopt;
    const Json *data = JsonRead::find(body, "data");
    // A missing or non-object "data" falls back to the body itself, so wrapped and bare answers
    // both work.
    const Json &fields = data && data->is_object() ? *data : body;

    const QString upgradeType =
        textOf(fields, {"upgradeType", "upgrade_type"}).value_or(QStringLiteral("NONE")).toUpper();
    // Any other type, say "soft", counts as an offer with force false; toUpper() makes the case
    // irrelevant.
    if (upgradeType.isEmpty() || upgradeType == u"NONE")
        return std::nullopt;

    AppVersionUpdate update;
    update.force = upgradeType == u"FORCE";
    update.latestVersion = textOf(fields, {"latestVersion", "latest_version"}).value_or(QString());
    update.latestBuildNumber = decimalInteger(
        textOf(fields, {"latestBuildNumber", "latest_build_number"}).value_or(QString()));
    update.releaseNotes = textOf(fields, {"releaseNotes", "release_notes", "message"});
    update.downloadUrl = textOf(fields, {"downloadUrl", "download_url"});
    if (update.downloadUrl && downloadBase)
        update.downloadUrl = resolved(*update.downloadUrl, *downloadBase);
    return update;
}
