#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextDocument;

// A labelled text field with a character limit and a counter that count characters as the
// user sees them (grapheme clusters), not UTF-16 units as QLineEdit::setMaxLength does, or, in
// the UTF-16 mode, UTF-16 units (QString::size()) where a service counts its limits so. One
// line, or between minLines and maxLines lines of wrapped text. An error text shows under it.
class CountedTextField : public QWidget
{
    Q_OBJECT

public:
    enum class Counting { graphemes, utf16Units };

    CountedTextField(int maxCharacters, int minLines, int maxLines, QWidget *parent = nullptr);
    CountedTextField(Counting counting,
                     int maxCharacters,
                     int minLines,
                     int maxLines,
                     QWidget *parent = nullptr);

    static int characterCount(const QString &text);
    // The length of text as this field counts it.
    int count(const QString &text) const;
    Counting counting() const { return m_counting; }

    void setLabel(const QString &label);
    // Empty hides the error line.
    void setErrorText(const QString &error);
    QString errorText() const;
    QString text() const;
    void setText(const QString &text);
    // The line edit or the text edit, named by the caller as the form's element key.
    QWidget *editor() const;
    // Multi-line fields only: edits document, which stays its owner's, in place of the
    // field's own, with its text, cursor and undo.
    void setDocument(QTextDocument *document);

Q_SIGNALS:
    void textChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The text edit's height bounds in whole lines of the font it shows, with the room its
    // frame and the style's padding take around the text.
    void fitLines();
    void enforceLimit();
    // UTF-16 units in a text edit: counted from the document and cut where the text came in,
    // so a long text costs nothing per keystroke.
    void enforceUnitLimit();
    void followDocument();
    int currentCount() const;
    void updateCounter();

    Counting m_counting = Counting::graphemes;
    int m_maxCharacters;
    int m_minLines = 1;
    int m_maxLines = 1;
    QLabel *m_label = nullptr;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_counter = nullptr;
    QLabel *m_error = nullptr;
    bool m_enforcing = false;
    // Where the last change put text in the document, and how much.
    int m_changeAt = 0;
    int m_changeAdded = 0;
    QMetaObject::Connection m_changes;
};
