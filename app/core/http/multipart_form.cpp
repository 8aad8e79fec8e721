#include "core/http/multipart_form.h"

#include "core/app_exception.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>

namespace {

// Quotes a name for a Content-Disposition parameter.
QByteArray quoted(const QString &text)
{
    QByteArray value = text.toUtf8();
    value.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', "").replace('\n', "");
    return '"' + value + '"';
}

} // namespace

qint64 MultipartForm::File::length() const
{
    return filePath.isEmpty() ? bytes.size() : QFileInfo(filePath).size();
}

void MultipartForm::addField(const QString &name, const QString &value)
{
    m_fields.append({name, value});
}

void MultipartForm::addFile(File file)
{
    m_files.append(std::move(file));
}

QHttpMultiPart *MultipartForm::toMultiPart(QObject *parent) const
{
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType, parent);
    for (const auto &[name, value] : m_fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=" + quoted(name)));
        part.setBody(value.toUtf8());
        multiPart->append(part);
    }
    for (const File &file : m_files) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=" + quoted(file.field) +
                                  "; filename=" + quoted(file.fileName)));
        part.setHeader(QNetworkRequest::ContentTypeHeader,
                       file.contentType.isEmpty() ? QStringLiteral("application/octet-stream")
                                                  : file.contentType);
        if (file.filePath.isEmpty()) {
            part.setBody(file.bytes);
        } else {
            auto *device = new QFile(file.filePath, multiPart);
            if (!device->open(QIODevice::ReadOnly)) {
                const QString error = device->errorString();
                delete multiPart;
                throw AppException(QStringLiteral("Cannot read %1: %2").arg(file.filePath, error));
            }
            part.setBodyDevice(device);
        }
        multiPart->append(part);
    }
    return multiPart;
}
