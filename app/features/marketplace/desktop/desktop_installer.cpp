/*
 * Reads an installer's properties straight from its JSON at each call, so a wrong key shows up
 * when it is asked for and not when the object is made. The stricter questions build on the plain
 * accessors: canInstall combines extension, size and digest, and githubUrl accepts only release
 * download addresses on the given web host.
 */
#include "features/marketplace/desktop/desktop_installer.h"

#include "features/marketplace/desktop/desktop_json.h"

#include "core/iso_date_time.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

// Anything but an object becomes an empty one: id() is then empty and the required accessors
// throw.
DesktopInstaller::DesktopInstaller(Json json)
    : m_json(json.is_object() ? std::move(json) : Json::object())
{}

QString DesktopInstaller::id() const
{
    return JsonRead::string(m_json, "id");
}

QString DesktopInstaller::platform() const
{
    return DesktopJson::requiredText(m_json, "platform");
}

QString DesktopInstaller::arch() const
{
    return DesktopJson::requiredText(m_json, "arch");
}

QString DesktopInstaller::minimumOs() const
{
    return DesktopJson::requiredText(m_json, "min_os");
}

QString DesktopInstaller::version() const
{
    return DesktopJson::requiredText(m_json, "version");
}

std::optional<QDateTime> DesktopInstaller::publishedAt() const
{
    const Json &value = DesktopJson::valueOrNull(m_json, "published_at");
    // More lenient than optionalText: a value of another type gives none and does not throw.
    if (!value.is_string())
        return std::nullopt;
    return readIsoDateTime(value.get<QString>());
}

std::optional<QString> DesktopInstaller::appName() const
{
    return DesktopJson::optionalText(m_json, "app_name");
}

QString DesktopInstaller::filename() const
{
    return DesktopJson::requiredText(m_json, "filename");
}

QString DesktopInstaller::extension() const
{
    const QString name = filename();
    // Without a "." lastIndexOf gives -1, so the slice starts at 0 and keeps the whole name;
    // "Setup.PKG" gives "pkg", and a trailing "." gives an empty text.
    return name.sliced(name.lastIndexOf(u'.') + 1).toLower();
}

qint64 DesktopInstaller::sizeBytes() const
{
    return DesktopJson::requiredInteger(m_json, "size_bytes");
}

QString DesktopInstaller::sha256Hex() const
{
    return DesktopJson::optionalText(m_json, "sha256").value_or(QString());
}

QString DesktopInstaller::notes() const
{
    return DesktopJson::requiredText(m_json, "release_notes");
}

std::optional<QUrl> DesktopInstaller::githubUrl(const DesktopCodeHosts &hosts) const
{
    // Two path segments must come first: "/a/b/releases/download/v1/x.dmg" matches,
    // "/a/releases/download/x.dmg" does not.
    static const QRegularExpression releaseDownload(u"^/[^/]+/[^/]+/releases/download/"_s);
    const QString text = JsonRead::string(m_json, "url");
    const QUrl url(text, QUrl::StrictMode);
    // port() is -1 only when the address names none, so even an explicit ":443" is refused. The
    // path is matched in encoded form, where "%2F" does not count as a separator.
    if (!url.isValid() || url.scheme() != u"https" || url.host() != hosts.webHost ||
        url.port() != -1 || !url.userInfo().isEmpty() ||
        !releaseDownload.match(url.path(QUrl::FullyEncoded)).hasMatch())
        return std::nullopt;
    return url;
}

QList<std::pair<QString, QString>> DesktopInstaller::identifiers() const
{
    QList<std::pair<QString, QString>> identifiers;
    for (const char *key : {"bundle_id", "upgrade_code", "component_code"}) {
        const Json &value = DesktopJson::valueOrNull(m_json, key);
        if (value.is_string())
            identifiers.append({QString::fromLatin1(key), value.get<QString>()});
    }
    return identifiers;
}

bool DesktopInstaller::canInstall() const
{
    static const QRegularExpression digest(QRegularExpression::anchoredPattern(u"[0-9a-f]{64}"_s));
    const QString type = extension();
    if (type != u"msi" && type != u"dmg" && type != u"pkg")
        return false;
    // Throws when "size_bytes" is missing or no integer, so a false answer is not the only way to
    // fail. Exactly 1073741824 bytes still pass.
    const qint64 size = sizeBytes();
    if (size <= 0 || size > kMaxSizeBytes)
        return false;
    // The pattern is anchored at both ends; a missing digest reads as empty and so gives false.
    return digest.match(sha256Hex()).hasMatch();
}
