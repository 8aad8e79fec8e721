#pragma once

#include <QWidget>

class QPlainTextEdit;
class QTextDocument;

// The answer while it streams in: a read-only plain text that grows with each part. Parts go
// to the end of its document, so a long answer is never laid out again from its start; the
// parts that arrive within one turn of the event loop go in together, one layout for them all.
class TavviAssistantStreamCard : public QWidget
{
    Q_OBJECT

public:
    explicit TavviAssistantStreamCard(QWidget *parent = nullptr);

    void append(const QString &part);
    void clear();
    // What the card shows once the parts of this turn are in.
    QString text() const;
    QTextDocument *document() const;
    QPlainTextEdit *view() const { return m_view; }

private:
    void flush();
    void fit();

    QPlainTextEdit *m_view = nullptr;
    QString m_pending;
    bool m_flushQueued = false;
};
