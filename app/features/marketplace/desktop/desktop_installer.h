#pragma once

#include "features/marketplace/desktop/desktop_code_hosts.h"

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// One installer package of a desktop application, kept as the JSON object it came in and
// read through accessors. The required ones throw DesktopTypeError when their key is
// missing or of another type.
class DesktopInstaller
{
public:
    // The largest installer accepted: 1 GiB.
    static constexpr qint64 kMaxSizeBytes = qint64(1) << 30;

    explicit DesktopInstaller(Json json = Json::object());

    const Json &json() const { return m_json; }

    // The catalogue's installer id, or the asset address of a release installer; empty when
    // it is no text.
    QString id() const;
    // Required for compatibility: "macos" or "windows".
    QString platform() const;
    // Required for compatibility: "arm64", "x64" or "universal".
    QString arch() const;
    QString minimumOs() const;
    QString version() const;
    std::optional<QDateTime> publishedAt() const;
    std::optional<QString> appName() const;
    QString filename() const;
    // After the filename's last ".", lower-cased; the whole name when it has none.
    QString extension() const;
    qint64 sizeBytes() const;
    // Empty when missing.
    QString sha256Hex() const;
    QString notes() const;
    // "url" when it is a release download of the code-hosting service, else none.
    std::optional<QUrl> githubUrl(const DesktopCodeHosts &hosts = {}) const;
    // "bundle_id", "upgrade_code" and "component_code", those of them that are texts.
    QList<std::pair<QString, QString>> identifiers() const;
    // A known package type, a size within 1 GiB and a lower-case SHA-256 digest.
    bool canInstall() const;

    bool operator==(const DesktopInstaller &other) const { return m_json == other.m_json; }

private:
    Json m_json;
};

// The choose-download dialog closes with the picked installer.
Q_DECLARE_METATYPE(DesktopInstaller)
