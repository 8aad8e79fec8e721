#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>

// The draft as the composer's field holds it: the text as toPlainText gives it (a Shift+Enter
// is a plain line break there), the selection (start <= end; equal when collapsed, the caret
// at end) and the input method's composing range (empty when nothing is being composed).
struct DraftValue
{
    QString text;
    qsizetype selectionStart = 0;
    qsizetype selectionEnd = 0;
    qsizetype composingStart = 0;
    qsizetype composingEnd = 0;

    bool isCollapsed() const { return selectionStart == selectionEnd; }
    bool isComposing() const { return composingEnd > composingStart; }

    // text with a collapsed caret at caret, nothing composing.
    static DraftValue at(QString text, qsizetype caret)
    {
        DraftValue value;
        value.text = std::move(text);
        value.selectionStart = caret;
        value.selectionEnd = caret;
        return value;
    }
    // text with the caret at its end.
    static DraftValue atEnd(QString text)
    {
        const qsizetype end = text.size();
        return at(std::move(text), end);
    }

    bool operator==(const DraftValue &) const = default;
};
