/*
 * A plain text editor that sizes itself to its content and filters the send key. Key presses and
 * releases both pass through isSendKey(), which depends on the shortcut setting and on
 * m_composing, kept current by inputMethodEvent(). Height changes go through fitHeight(), called
 * on construction, on document size changes and on font or style changes.
 */
#include "features/chat/view/chat_composer.h"

#include "features/chat/chat_send_shortcut.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QTextBlock>

#include <algorithm>

ChatComposer::ChatComposer(ChatSendShortcut *shortcut, QWidget *parent)
    : QPlainTextEdit(parent), m_shortcut(shortcut)
{
    // Tab moves the focus on instead of inserting a tab character.
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_shortcut)
        m_shortcut->load();
    // Wrapping changes the document size too, so a narrower field also gets its height adjusted.
    connect(document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged,
            this,
            [this](const QSizeF &) { fitHeight(); });
    fitHeight();
}

void ChatComposer::setOnSend(std::function<void()> onSend)
{
    m_onSend = std::move(onSend);
}

void ChatComposer::replaceText(const QString &text)
{
    if (m_composing) {
        m_composing = false;
        // The input method serves the focused widget, so without focus a reset would hit another
        // field's composition.
        if (hasFocus())
            QGuiApplication::inputMethod()->reset();
    }
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

bool ChatComposer::isSendKey(const QKeyEvent *event) const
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
    const bool sendWithShift = m_shortcut && m_shortcut->sendWithShiftEnter();
    // By default plain Enter sends and Shift+Enter goes to the editor as a line break; with the
    // setting on, the two swap.
    return shift == sendWithShift;
}

void ChatComposer::keyPressEvent(QKeyEvent *event)
{
    if (!isSendKey(event)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Accepted even when nothing is sent, so a repeat or a missing callback does not insert a line
    // break.
    event->accept();
    if (!event->isAutoRepeat() && m_onSend) {
        // The callback may change the field, or end the page that owns it.
        const std::function<void()> onSend = m_onSend;
        onSend();
    }
}

void ChatComposer::keyReleaseEvent(QKeyEvent *event)
{
    if (isSendKey(event)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyReleaseEvent(event);
}

void ChatComposer::inputMethodEvent(QInputMethodEvent *event)
{
    // Updated before the base class handles the event, so signals it emits already see the new
    // state. A commit without further preedit text ends the composition.
    m_composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

void ChatComposer::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    // A font or frame set after construction changes the height of a line.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitHeight();
}

// With a line spacing of 16, a document margin of 4 and no other margins, four lines need 4 * 16 +
// 8 = 72 pixels.
int ChatComposer::heightForLines(int lines) const
{
    const QMargins margins = contentsMargins() + viewportMargins();
    const int frame = 2 * int(document()->documentMargin());
    return lines * fontMetrics().lineSpacing() + frame + margins.top() + margins.bottom();
}

void ChatComposer::fitHeight()
{
    // The plain layout measures its document in lines, wrapped lines included.
    const int measured = int(document()->documentLayout()->documentSize().height());
    // Six measured lines give a height of four plus a scroll bar; an empty document still gets one
    // line.
    const int lines = std::clamp(measured, 1, kMaxLines);
    // A scroll bar only once the text outgrows the four lines.
    setVerticalScrollBarPolicy(measured > kMaxLines ? Qt::ScrollBarAsNeeded
                                                    : Qt::ScrollBarAlwaysOff);
    const int height = heightForLines(lines);
    if (height != this->height())
        setFixedHeight(height);
}

QSize ChatComposer::sizeHint() const
{
    // One line is just the starting hint; the fixed height from fitHeight() overrides it in a
    // layout.
    return {QPlainTextEdit::sizeHint().width(), heightForLines(1)};
}

QSize ChatComposer::minimumSizeHint() const
{
    return {QPlainTextEdit::minimumSizeHint().width(), heightForLines(1)};
}
