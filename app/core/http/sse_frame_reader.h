#pragma once

#include "core/http/sse_frame.h"

#include "core/strict_utf8_validator.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroAsyncGenerator>
#include <QString>

#include <memory>
#include <optional>

class HttpStream;

// The frame of one block of an event stream, or none when the block has no data line.
// Only "event:" and "data:" lines are read; id, retry and unknown lines are ignored.
std::optional<SseFrame> parseSseFrame(const QString &block);

// Turns the bytes of an event stream, fed as they arrive, into frames.
//
// A block ends at two line ends in a row, each a line feed with an optional carriage
// return before it; a lone carriage return ends nothing. Lines are read as their line feed
// arrives and the search for the next one resumes where the last stopped, so a long event
// costs time linear in its length. Malformed UTF-8 is reported after the frames completed
// before it: takeFrame() hands those out first, then throws, and the incomplete block is
// dropped.
class SseFrameReader
{
public:
    // How a last block that no blank line ended is read.
    enum class LastBlock {
        // Trimmed first, so white space before its first line does not hide that line.
        trimmed,
        // As it stands, when it holds more than white space.
        asItStands,
    };

    void feed(QByteArrayView bytes);
    // The input has ended: what is left is parsed as a last block.
    void finish(LastBlock lastBlock = LastBlock::trimmed);

    // The next complete frame, or none until more bytes arrive (for good once finished and
    // drained). Throws FormatException, and keeps throwing, once the frames before
    // malformed UTF-8 (or a character cut off by the end) have been taken.
    std::optional<SseFrame> takeFrame();

    bool isFinished() const { return m_finished; }

private:
    // The fields of a block's lines read so far, as offsets from the block's start: the
    // buffer moves when it grows.
    struct BlockFields
    {
        qsizetype eventBegin = -1;
        qsizetype eventSize = 0;
        qsizetype dataBegin = 0;
        qsizetype dataSize = 0;
        int dataLines = 0;
        // The values joined so far, once there is a second data line.
        QByteArray joinedData;

        void addLine(QByteArrayView block, QByteArrayView line);
    };
    // The last event name and where it came from, so that a stream of "delta" events
    // shares one text.
    struct EventNameCache
    {
        QByteArray source;
        QString name;
    };

    // owner holds block; the frame's data shares its memory.
    static std::optional<SseFrame>
    frameOf(QByteArray *owner, QByteArrayView block, BlockFields &fields, EventNameCache *cache);
    static std::optional<SseFrame>
    parseBlock(QByteArray *owner, QByteArrayView block, EventNameCache *cache);
    friend std::optional<SseFrame> parseSseFrame(const QString &block);

    StrictUtf8Validator m_validator;
    // Well-formed UTF-8; what lies before m_blockStart is handed out and dropped lazily.
    QByteArray m_buffer;
    qsizetype m_blockStart = 0;
    qsizetype m_lineStart = 0;
    // From m_lineStart to here there is no line feed: the search resumes here.
    qsizetype m_scanFrom = 0;
    BlockFields m_fields;
    EventNameCache m_lastEvent;
    bool m_finished = false;
    bool m_malformed = false;
    LastBlock m_lastBlock = LastBlock::trimmed;
};

// The frames of a streamed answer, read lazily: nothing is read before the consumer first
// iterates, and nothing more while it does not ask for the next frame. Destroying the
// generator (the consumer stopped, also while it waits for the network) cancels the body.
// Fails with the stream's HttpException, or with FormatException for malformed UTF-8
// (after cancelling the body), once the frames before the failure have been delivered.
QCoro::AsyncGenerator<SseFrame> readSseFrames(std::shared_ptr<HttpStream> stream);
QCoro::AsyncGenerator<SseFrame> readSseFrames(std::shared_ptr<HttpStream> stream,
                                              SseFrameReader::LastBlock lastBlock);
