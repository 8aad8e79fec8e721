#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// The timed captions of a help video, read from a WebVTT file.
class HelpCaptions
{
public:
    struct Cue
    {
        qint64 startMs = 0;
        qint64 endMs = 0;
        QString text;

        bool operator==(const Cue &other) const = default;
    };

    // Empty when the text does not open with the WEBVTT signature. Blocks that
    // cannot be read are skipped rather than failing the whole file.
    static std::optional<HelpCaptions> parse(const QString &text);

    const QList<Cue> &cues() const { return m_cues; }

    // Every cue active at ms (start inclusive, end exclusive), one per line in
    // file order; empty when none is.
    QString captionAt(qint64 ms) const;

private:
    QList<Cue> m_cues;
};
