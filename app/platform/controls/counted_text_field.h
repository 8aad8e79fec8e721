#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// A labelled text field with a character limit and a counter that count characters as the
// user sees them (grapheme clusters), not UTF-16 units as QLineEdit::setMaxLength does. One
// line, or between minLines and maxLines lines of wrapped text. An error text shows under it.
class CountedTextField : public QWidget
{
    Q_OBJECT

public:
    CountedTextField(int maxCharacters, int minLines, int maxLines, QWidget *parent = nullptr);

    static int characterCount(const QString &text);

    void setLabel(const QString &label);
    // Empty hides the error line.
    void setErrorText(const QString &error);
    QString errorText() const;
    QString text() const;
    void setText(const QString &text);
    // The line edit or the text edit, named by the caller as the form's element key.
    QWidget *editor() const;

Q_SIGNALS:
    void textChanged();

private:
    void enforceLimit();
    void updateCounter();

    int m_maxCharacters;
    QLabel *m_label = nullptr;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_counter = nullptr;
    QLabel *m_error = nullptr;
    bool m_enforcing = false;
};
