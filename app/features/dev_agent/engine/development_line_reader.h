#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// Joins a child's output, arriving in chunks split anywhere (also inside a UTF-8 character),
// into lines. Malformed bytes become U+FFFD. A character cut by a chunk's end waits for the
// next chunk (Qt 6.4's stateful decoder swallows the byte after a cut malformed sequence, so
// each chunk is decoded whole, without state). A line ends at "\n", "\r\n" or a lone "\r"; the
// search for the next end resumes where the last one stopped, so a long line costs its length
// once however many chunks it comes in.
class DevelopmentLineReader
{
public:
    using LineHandler = std::function<void(const QString &line)>;

    explicit DevelopmentLineReader(LineHandler onLine);

    void feed(QByteArrayView chunk);
    // The output ended: hands on the last line when it has no line end.
    void finish();

private:
    void takeLines();

    LineHandler m_onLine;
    // The start of a character the last chunk cut off.
    QByteArray m_carry;
    QString m_pending;
    // m_pending before this holds no line end.
    qsizetype m_scanned = 0;
    // The last chunk ended in "\r": a "\n" opening the next one belongs to it.
    bool m_afterCarriageReturn = false;
};
