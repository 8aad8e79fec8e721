/*
 * Encodes a form as a list of upload pieces and works out how many bytes a file part holds.
 * Fields, part headers and in-memory files gather in one buffer; a file on disk becomes a piece of
 * its own, named by path and range.
 */
#include "core/http/multipart_form.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Quotes a name for a Content-Disposition parameter.
QByteArray quoted(const QString &text)
{
    QByteArray value = text.toUtf8();
    // Backslashes are doubled first, or the ones added before quotes would be doubled too. Line
    // breaks are dropped because they would end the header line.
    value.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', "").replace('\n', "");
    return '"' + value + '"';
}

} // namespace

qint64 MultipartForm::File::length() const
{
    if (filePath.isEmpty())
        return bytes.size();
    const qint64 size = QFileInfo(filePath).size();
    // For a 30-byte file, the range [10, 50) gives min(50, 30) - 10 = 20; a start past the end
    // gives 0.
    const qint64 end = rangeEnd < 0 ? size : std::min(rangeEnd, size);
    return std::max<qint64>(0, end - std::max<qint64>(0, rangeStart));
}

void MultipartForm::addField(const QString &name, const QString &value)
{
    m_fields.append({name, value});
}

void MultipartForm::addFile(File file)
{
    m_files.append(std::move(file));
}

QList<OneShotUpload::Piece> MultipartForm::encoded(const QByteArray &boundary) const
{
    const QByteArray delimiter = "--" + boundary + "\r\n";
    QList<OneShotUpload::Piece> pieces;
    QByteArray text;
    for (const auto &[name, value] : m_fields) {
        text += delimiter + "Content-Disposition: form-data; name=" + quoted(name) + "\r\n\r\n" +
                value.toUtf8() + "\r\n";
    }
    for (const File &file : m_files) {
        const QString type = file.contentType.isEmpty() ? QStringLiteral("application/octet-stream")
                                                        : file.contentType;
        text += delimiter + "Content-Disposition: form-data; name=" + quoted(file.field) +
                "; filename=" + quoted(file.fileName) + "\r\nContent-Type: " + type.toUtf8() +
                "\r\n\r\n";
        if (file.filePath.isEmpty()) {
            text += file.bytes;
        } else {
            // The text so far must precede the file. The exchange leaves the buffer empty, so the
            // line break after the content opens the next piece.
            pieces.append({std::exchange(text, {}), {}});
            pieces.append({{}, file.filePath, file.rangeStart, file.rangeEnd});
        }
        text += "\r\n";
    }
    text += "--" + boundary + "--\r\n";
    // Added even for an empty form, which then consists of the closing delimiter alone.
    pieces.append({std::move(text), {}});
    return pieces;
}
