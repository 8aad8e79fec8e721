#pragma once

#include <QPlainTextEdit>
#include <QPointer>

#include <functional>

class ChatSendShortcut;

// The composer's text field: one to four lines, with the send key of the process-wide
// shortcut. A send key held with Control, Alt or Meta, or pressed while an input method
// composes, is the field's own; its repeats and releases are swallowed.
class ChatComposer : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int kMaxLines = 4;

    // shortcut may be null: Enter then sends.
    explicit ChatComposer(ChatSendShortcut *shortcut, QWidget *parent = nullptr);

    // What a send key does; none while a reply runs, when a send key does nothing at all.
    void setOnSend(std::function<void()> onSend);
    bool canSend() const { return bool(m_onSend); }
    // An input method's uncommitted text is shown.
    bool isComposing() const { return m_composing; }
    // Replaces the whole text, caret at its end; a running composition is dropped first so
    // the input method does not commit it into the new text.
    void replaceText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool isSendKey(const QKeyEvent *event) const;
    int heightForLines(int lines) const;
    void fitHeight();

    QPointer<ChatSendShortcut> m_shortcut;
    std::function<void()> m_onSend;
    bool m_composing = false;
};
