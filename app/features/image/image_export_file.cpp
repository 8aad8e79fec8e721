/*
 * Builds an exported file from the bytes and headers of an HTTP answer. The name and the type are
 * settled independently, each falling back to a value made from the requested format, so neither
 * is missing when the headers are.
 */
#include "features/image/image_export_file.h"

#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace ImageStudio {

namespace {

std::optional<QString> dispositionFileName(const QString &disposition)
{
    // Accepts a bare, a quoted and a UTF-8'' value; the capture ends at a quote or a semicolon.
    // For filename="my%20icon.png" it is my%20icon.png, which is then decoded to "my icon.png".
    static const QRegularExpression kFileName(u"filename\\*?=(?:UTF-8''|[\"'])?([^\"';]+)"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kFileName.match(disposition);
    if (!match.hasMatch())
        return std::nullopt;
    const QString name = QUrl::fromPercentEncoding(match.captured(1).toUtf8());
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

} // namespace

ImageExportFile
ImageExportFile::fromAnswer(QByteArray bytes, const HttpHeaders &headers, const QString &format)
{
    ImageExportFile file;
    file.bytes = std::move(bytes);
    // An empty header counts as absent. The value is used as it stands, without the percent
    // decoding applied to the disposition name.
    const std::optional<QString> exported = headers.value(u"x-export-filename"_s);
    if (exported && !exported->isEmpty()) {
        file.fileName = *exported;
    } else {
        const std::optional<QString> disposition = headers.value(u"content-disposition"_s);
        // With the format "png" and no usable header, the name is "icon-maker.png" and the type
        // below "image/png".
        file.fileName = (disposition ? dispositionFileName(*disposition) : std::nullopt)
                            .value_or(u"icon-maker."_s + format);
    }
    const std::optional<QString> type = headers.value(u"content-type"_s);
    file.contentType = type && !type->isEmpty() ? *type : u"image/"_s + format;
    return file;
}

} // namespace ImageStudio
