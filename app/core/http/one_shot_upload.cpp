/*
 * Serves a list of byte and file pieces as one continuous read-only stream. The constructor opens
 * and measures the files up front, so the total length is fixed before the first read. readData()
 * then walks the sources in order, with m_current and m_offsetInCurrent marking the place, and
 * drops each source once it is used up.
 */
#include "core/http/one_shot_upload.h"

#include "core/app_exception.h"

#include <QFile>

#include <algorithm>

OneShotUpload::OneShotUpload(QList<Piece> pieces, QObject *parent) : QIODevice(parent)
{
    for (Piece &piece : pieces) {
        Source source;
        if (piece.filePath.isEmpty()) {
            source.bytes = std::move(piece.bytes);
            source.length = source.bytes.size();
        } else {
            source.file = std::make_unique<QFile>(piece.filePath);
            if (!source.file->open(QIODevice::ReadOnly)) {
                throw AppException(QStringLiteral("Cannot read %1: %2")
                                       .arg(piece.filePath, source.file->errorString()));
            }
            const qint64 size = source.file->size();
            const qint64 start = std::clamp<qint64>(piece.rangeStart, 0, size);
            // An end before the start gives an empty range, and one past the file stops at its
            // end: with a size of 10, start 4 and end 20 give 6 bytes.
            const qint64 end = piece.rangeEnd < 0 ? size : std::clamp(piece.rangeEnd, start, size);
            if (start > 0 && !source.file->seek(start)) {
                throw AppException(QStringLiteral("Cannot read %1: %2")
                                       .arg(piece.filePath, source.file->errorString()));
            }
            source.length = end - start;
        }
        m_length += source.length;
        // Empty pieces are left out, so readData() never asks a source for 0 bytes and can treat a
        // file read of 0 as a failure.
        if (source.length > 0)
            m_sources.push_back(std::move(source));
    }
    QIODevice::open(QIODevice::ReadOnly);
}

OneShotUpload::~OneShotUpload() = default;

qint64 OneShotUpload::bytesAvailable() const
{
    // The base class adds the bytes QIODevice has buffered, which m_read already counts as read.
    return m_length - m_read + QIODevice::bytesAvailable();
}

bool OneShotUpload::atEnd() const
{
    return m_read >= m_length && QIODevice::bytesAvailable() == 0;
}

qint64 OneShotUpload::readData(char *data, qint64 maxSize)
{
    // For a sequential device -1 means the end, while 0 would mean nothing to read yet.
    if (m_read >= m_length)
        return -1;
    qint64 copied = 0;
    // One read may span sources: with pieces of 3 and 5 bytes, a maxSize of 6 takes 3 from each.
    while (copied < maxSize && m_current < m_sources.size()) {
        Source &source = m_sources[m_current];
        const qint64 wanted = std::min(maxSize - copied, source.length - m_offsetInCurrent);
        qint64 got = 0;
        if (source.file) {
            got = source.file->read(data + copied, wanted);
            // A file that shrank since it was measured cannot fill its announced length.
            if (got <= 0) {
                setErrorString(QStringLiteral("Cannot read %1: %2")
                                   .arg(source.file->fileName(), source.file->errorString()));
                return copied > 0 ? copied : -1;
            }
        } else {
            std::copy_n(source.bytes.constData() + m_offsetInCurrent, wanted, data + copied);
            got = wanted;
        }
        copied += got;
        m_offsetInCurrent += got;
        if (m_offsetInCurrent >= source.length) {
            // Done with it: a large in-memory piece need not live as long as the request.
            source = {};
            ++m_current;
            m_offsetInCurrent = 0;
        }
    }
    m_read += copied;
    return copied;
}

qint64 OneShotUpload::writeData(const char *, qint64)
{
    return -1;
}
