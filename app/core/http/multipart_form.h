#pragma once

#include "core/http/one_shot_upload.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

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
        // With filePath: only the bytes [rangeStart, rangeEnd) are sent, read from the file
        // when their turn comes; rangeEnd below 0 means the file's end.
        qint64 rangeStart = 0;
        qint64 rangeEnd = -1;

        qint64 length() const;
    };

    void addField(const QString &name, const QString &value);
    void addFile(File file);

    const QList<std::pair<QString, QString>> &fields() const { return m_fields; }
    const QList<File> &files() const { return m_files; }

    // A copy for another attempt of the same request.
    MultipartForm clone() const { return *this; }

    // The encoded body of one send, fields first, then files; files are read as it is sent.
    QList<OneShotUpload::Piece> encoded(const QByteArray &boundary) const;

    bool operator==(const MultipartForm &) const = default;

private:
    QList<std::pair<QString, QString>> m_fields;
    QList<File> m_files;
};
