#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QFile;

// A request body that can be read once only: a sequential device that refuses reset()
// until the answer has begun.
//
// Qt's HTTP layer sends a request again on a new connection by itself when the connection
// closes or resets before the first byte of the answer (up to three times more over
// https), for every method, GET included. Before each such resend it rewinds the body, so
// a body that cannot be rewound ends the request with ContentReSendError instead, and only
// the caller's own repeat rules send it again. A request without a body gets an empty one
// for the same reason (it then says "content-length: 0"). Once the answer has begun Qt
// never resends, but it rewinds the body after a 307 or 308 in case it follows the
// redirect itself (it does not here), so from then on reset() succeeds.
//
// The device must go with QNetworkRequest::DoNotBufferUploadDataAttribute and a
// content-length, or Qt copies it into a buffer of its own that can be rewound.
class OneShotUpload : public QIODevice
{
public:
    // Bytes, or a file read when its turn comes: its bytes [rangeStart, rangeEnd), to its
    // end when rangeEnd is below 0, so a part of a large file is never held in memory.
    struct Piece
    {
        QByteArray bytes;
        QString filePath;
        qint64 rangeStart = 0;
        qint64 rangeEnd = -1;
    };

    // Opened for reading. Throws AppException when a file cannot be opened.
    explicit OneShotUpload(QList<Piece> pieces, QObject *parent = nullptr);
    ~OneShotUpload() override;

    // Every byte of the body, for the content-length.
    qint64 length() const { return m_length; }

    // Called when the answer's headers are in.
    void markAnswered() { m_answered = true; }

    bool isSequential() const override { return true; }
    bool reset() override { return m_answered; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    struct Source
    {
        QByteArray bytes;
        std::unique_ptr<QFile> file;
        qint64 length = 0;
    };

    std::vector<Source> m_sources;
    size_t m_current = 0;
    qint64 m_offsetInCurrent = 0;
    qint64 m_length = 0;
    qint64 m_read = 0;
    bool m_answered = false;
};
