/*
 * A plain text field that fits its height to its text and turns certain Enter presses into a
 * callback. isSendKey() judges presses and releases alike, from the key, the modifiers, the
 * setting and the composing flag that inputMethodEvent() keeps. fitHeight() turns the layout's
 * line count into a fixed height, and runs again when the document's size, the font or the style
 * changes.
 */
#include "platform/controls/composer_text_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>

#include <algorithm>

ComposerTextEdit::ComposerTextEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Fixed vertically, because fitHeight() sets the height and a layout should not stretch it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The document's size also changes when a new width wraps the lines differently, so this
    // covers resizing as well as typing.
    connect(document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged,
            this,
            [this](const QSizeF &) { fitHeight(); });
    fitHeight();
}

void ComposerTextEdit::setSendWithShiftEnter(bool sendWithShiftEnter)
{
    m_sendWithShiftEnter = sendWithShiftEnter;
}

void ComposerTextEdit::setOnSend(std::function<void()> onSend)
{
    m_onSend = std::move(onSend);
}

void ComposerTextEdit::replaceText(const QString &text)
{
    // The flag is cleared by hand rather than left to an event from the input method. The input
    // method is shared by the whole application, so it is reset only when this field has the
    // focus; otherwise another field's composition would be lost.
    if (m_composing) {
        m_composing = false;
        if (hasFocus())
            QGuiApplication::inputMethod()->reset();
    }
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

bool ComposerTextEdit::isSendKey(const QKeyEvent *event) const
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // KeypadModifier only says the key is on the keypad: it is no modifier here.
    const Qt::KeyboardModifiers held = event->modifiers();
    if (held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (m_composing)
        return false;
    const bool shift = held & Qt::ShiftModifier;
    // With the default false, plain Enter gives false == false and sends, while Shift+Enter gives
    // true == false and breaks the line. The setting swaps the two.
    return shift == m_sendWithShiftEnter;
}

void ComposerTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (!isSendKey(event)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Accepted even when nothing is sent, so that neither the field nor a parent acts on the key.
    event->accept();
    if (!event->isAutoRepeat() && m_onSend) {
        // The callback may change the field, or end the page that owns it.
        const std::function<void()> onSend = m_onSend;
        // The local copy keeps the callable alive if it replaces m_onSend while running. No member
        // may be used after this call, since the field may be gone.
        onSend();
    }
}

void ComposerTextEdit::keyReleaseEvent(QKeyEvent *event)
{
    if (isSendKey(event)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyReleaseEvent(event);
}

void ComposerTextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Set before the base class handles the event, because that may change the text, and handlers
    // of that change should see the new state. A commit with no preedit text left ends the
    // composition.
    m_composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

void ComposerTextEdit::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    // A font or frame set after construction changes the height of a line.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitHeight();
}

int ComposerTextEdit::heightForLines(int lines) const
{
    const QMargins margins = contentsMargins() + viewportMargins();
    const int frame = 2 * int(document()->documentMargin());
    // The document margin counts above and below: 3 lines of 17 with a margin of 4 give 51 + 8 =
    // 59, plus the widget's own margins.
    return lines * fontMetrics().lineSpacing() + frame + margins.top() + margins.bottom();
}

void ComposerTextEdit::fitHeight()
{
    // The plain layout measures its document in lines, wrapped lines included.
    const int measured = int(document()->documentLayout()->documentSize().height());
    // An empty field still gets one line, and a text of six lines gets four and a scroll bar.
    const int lines = std::clamp(measured, 1, kMaxLines);
    // A scroll bar only once the text outgrows the four lines.
    setVerticalScrollBarPolicy(measured > kMaxLines ? Qt::ScrollBarAsNeeded
                                                    : Qt::ScrollBarAlwaysOff);
    const int height = heightForLines(lines);
    if (height != this->height())
        setFixedHeight(height);
}

QSize ComposerTextEdit::sizeHint() const
{
    // One line is only the starting wish; the height in force is the fixed one from fitHeight().
    return {QPlainTextEdit::sizeHint().width(), heightForLines(1)};
}

QSize ComposerTextEdit::minimumSizeHint() const
{
    return {QPlainTextEdit::minimumSizeHint().width(), heightForLines(1)};
}
