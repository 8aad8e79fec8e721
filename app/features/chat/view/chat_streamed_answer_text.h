#pragma once

#include <QString>

// An answer's content normalised as normalizedAnswerText() does it, kept across the updates of
// a streamed answer: a content that extends the one before is normalised again only from its
// last settled whitespace, so an update costs what it adds, not the whole answer.
class ChatStreamedAnswerText
{
public:
    QString normalized(const QString &content);

private:
    // The content last seen, and how much of it (up to just after a space or line feed, where
    // no brand name or line ending can straddle) is normalised in m_head; whether that changed
    // anything.
    QString m_content;
    qsizetype m_settled = 0;
    QString m_head;
    bool m_headChanged = false;
};
