#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

class QHttpMultiPart;
class QObject;

// A multipart/form-data body. It is a plain value: every send builds its parts afresh
// from it, so a repeated request (after a refreshed session) sends a complete copy.
class MultipartForm
{
public:
    struct File
    {
        QString field;
        QString fileName;
        QString contentType;
        // Either the bytes themselves or a file read at send time.
        QByteArray bytes;
        QString filePath;

        qint64 length() const;
    };

    void addField(const QString &name, const QString &value);
    void addFile(File file);

    const QList<std::pair<QString, QString>> &fields() const { return m_fields; }
    const QList<File> &files() const { return m_files; }

    // A copy for another attempt of the same request.
    MultipartForm clone() const { return *this; }

    // The parts of one send, owned by parent. Throws AppException when a file cannot be
    // opened.
    QHttpMultiPart *toMultiPart(QObject *parent) const;

    bool operator==(const MultipartForm &) const = default;

private:
    QList<std::pair<QString, QString>> m_fields;
    QList<File> m_files;
};
