#pragma once

#include <QString>

#include <optional>

struct ChatMessage;

// What a bubble shows of a message: an answer's leading tool-call lines are split from its
// text. Computed once per message value, not on every repaint.
struct ChatMessagePresentation
{
    QString text;
    // What Copy and Quote use; empty when nothing may be copied.
    QString copyText;
    // The leading tool-call lines joined by line feeds; none when the answer has none.
    std::optional<QString> toolStatus;

    static ChatMessagePresentation of(const ChatMessage &message);
    // An answer's, from its content as normalizedAnswerText() gives it.
    static ChatMessagePresentation ofAnswer(const QString &content);

    bool operator==(const ChatMessagePresentation &) const = default;
};

// An answer's content as shown: the brand normalised, every line ending a line feed.
QString normalizedAnswerText(const QString &content);

// The text without one final run of one to three full stops, or one final ellipsis; the
// cycling dots stand in for it.
QString withoutTrailingDots(const QString &text);

// text and dotCount full stops (1 to 3); under reduced motion one "…" that never changes.
QString cyclingDotsText(const QString &text, int dotCount, bool reducedMotion);
