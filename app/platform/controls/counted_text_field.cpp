#include "platform/controls/counted_text_field.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The UTF-16 length of the first count characters of text.
qsizetype prefixOfCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count && finder.toNextBoundary() >= 0)
        ++seen;
    return finder.position() < 0 ? text.size() : finder.position();
}

// At most count UTF-16 units of text, never half of a surrogate pair.
qsizetype prefixOfUnits(const QString &text, int count)
{
    if (count <= 0)
        return 0;
    if (count < text.size() && text.at(count - 1).isHighSurrogate() &&
        text.at(count).isLowSurrogate())
        return count - 1;
    return std::min<qsizetype>(count, text.size());
}

} // namespace

CountedTextField::CountedTextField(int maxCharacters, int minLines, int maxLines, QWidget *parent)
    : CountedTextField(Counting::graphemes, maxCharacters, minLines, maxLines, parent)
{}

CountedTextField::CountedTextField(
    Counting counting, int maxCharacters, int minLines, int maxLines, QWidget *parent)
    : QWidget(parent), m_counting(counting), m_maxCharacters(maxCharacters)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_label = new QLabel;
    layout->addWidget(m_label);
    if (maxLines <= 1) {
        m_line = new QLineEdit;
        connect(m_line, &QLineEdit::textChanged, this, &CountedTextField::enforceLimit);
        layout->addWidget(m_line);
    } else {
        m_text = new QPlainTextEdit;
        m_text->setTabChangesFocus(true);
        const int line = QFontMetrics(m_text->font()).lineSpacing();
        const int frame = 2 * m_text->frameWidth() + 8;
        m_text->setMinimumHeight(minLines * line + frame);
        m_text->setMaximumHeight(maxLines * line + frame);
        connect(m_text, &QPlainTextEdit::textChanged, this, &CountedTextField::enforceLimit);
        layout->addWidget(m_text);
    }
    auto *footer = new QHBoxLayout;
    m_error = new QLabel;
    m_error->setObjectName(u"counted-text-field-error"_s);
    m_error->setProperty("tone", u"error"_s);
    m_error->setWordWrap(true);
    m_error->hide();
    footer->addWidget(m_error, 1);
    m_counter = new QLabel;
    m_counter->setObjectName(u"counted-text-field-counter"_s);
    footer->addWidget(m_counter, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addLayout(footer);
    updateCounter();
}

int CountedTextField::characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

int CountedTextField::count(const QString &text) const
{
    return m_counting == Counting::utf16Units ? int(text.size()) : characterCount(text);
}

void CountedTextField::setLabel(const QString &label)
{
    m_label->setText(label);
    editor()->setAccessibleName(label);
}

void CountedTextField::setErrorText(const QString &error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
}

QString CountedTextField::errorText() const
{
    return m_error->text();
}

QString CountedTextField::text() const
{
    return m_line ? m_line->text() : m_text->toPlainText();
}

void CountedTextField::setText(const QString &text)
{
    if (m_line)
        m_line->setText(text);
    else
        m_text->setPlainText(text);
}

QWidget *CountedTextField::editor() const
{
    return m_line ? static_cast<QWidget *>(m_line) : m_text;
}

void CountedTextField::enforceLimit()
{
    if (m_enforcing)
        return;
    const QString current = text();
    if (count(current) > m_maxCharacters) {
        // Typing or pasting past the limit keeps the first characters, as a length limit does.
        m_enforcing = true;
        setText(current.left(m_counting == Counting::utf16Units
                                 ? prefixOfUnits(current, m_maxCharacters)
                                 : prefixOfCharacters(current, m_maxCharacters)));
        if (m_text)
            m_text->moveCursor(QTextCursor::End);
        m_enforcing = false;
    }
    updateCounter();
    Q_EMIT textChanged();
}

void CountedTextField::updateCounter()
{
    m_counter->setText(u"%1/%2"_s.arg(count(text())).arg(m_maxCharacters));
}
