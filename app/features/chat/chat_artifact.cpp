/*
 * Answers questions about an artifact from its media type and raw record; the extension table also
 * decides what counts as downloadable media.
 */
#include "features/chat/chat_artifact.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array kExtensions{
    std::pair{u"image/png", u"png"},
    std::pair{u"image/jpeg", u"jpg"},
    std::pair{u"image/webp", u"webp"},
    std::pair{u"image/gif", u"gif"},
    std::pair{u"image/bmp", u"bmp"},
    std::pair{u"video/mp4", u"mp4"},
    std::pair{u"video/quicktime", u"mov"},
    std::pair{u"video/webm", u"webm"},
    std::pair{u"video/x-m4v", u"m4v"},
};

} // namespace

std::optional<QString> ChatArtifact::mediaExtension() const
{
    if (!mimeType)
        return std::nullopt;
    // Parameters, spaces and case are dropped before the lookup, so "Image/JPEG; q=1" finds
    // "image/jpeg" and gives "jpg". The table must therefore stay in lower case.
    const QString type = mimeType->section(u';', 0, 0).trimmed().toLower();
    for (const auto &[mime, extension] : kExtensions) {
        if (type == QStringView(mime))
            return QString::fromUtf16(extension);
    }
    return std::nullopt;
}

bool ChatArtifact::isVideo() const
{
    // Tests the prefix only, so a video type absent from the table still counts as video.
    return mimeType && mimeType->startsWith(u"video/"_s);
}

QString ChatArtifact::status() const
{
    const Json *value = JsonRead::find(raw, "status");
    return value && value->is_string() ? utf8Text(value->get_ref<const std::string &>())
                                       : QString();
}
