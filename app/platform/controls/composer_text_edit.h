#pragma once

#include <QPlainTextEdit>

#include <functional>

// A message field of one to four lines, then a scroll bar. Enter sends and Shift+Enter breaks
// the line, or the other way round (setSendWithShiftEnter). A send key held with Control, Alt
// or Meta, or pressed while an input method composes, is the field's own; its repeats and
// releases are swallowed. Shift+Enter's line break is U+2028 in the document, which
// toPlainText gives as "\n", one for one, so caret positions match the plain text.
class ComposerTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int kMaxLines = 4;

    explicit ComposerTextEdit(QWidget *parent = nullptr);

    // False (the default): Enter sends; true: Shift+Enter sends and Enter breaks the line.
    void setSendWithShiftEnter(bool sendWithShiftEnter);
    bool sendWithShiftEnter() const { return m_sendWithShiftEnter; }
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

    std::function<void()> m_onSend;
    bool m_sendWithShiftEnter = false;
    bool m_composing = false;
};
