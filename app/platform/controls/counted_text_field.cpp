#include "platform/controls/counted_text_field.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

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

// A text edit that takes no more typed, pasted or composed text than room() allows, as a
// line edit's length limit does: what does not fit never enters the document or its undo.
class RoomedTextEdit : public QPlainTextEdit
{
public:
    explicit RoomedTextEdit(std::function<qsizetype()> room) : m_room(std::move(room)) {}

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString typed = event->text();
        const bool inserts = !typed.isEmpty() && typed.at(0).isPrint() &&
                             !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (inserts && fitting(typed).isEmpty())
            return;
        QPlainTextEdit::keyPressEvent(event);
    }
    void insertFromMimeData(const QMimeData *source) override
    {
        if (source && source->hasText())
            insertPlainText(fitting(source->text()));
    }
    void inputMethodEvent(QInputMethodEvent *event) override
    {
        if (!event->commitString().isEmpty()) {
            const QString fits = fitting(event->commitString());
            if (fits != event->commitString()) {
                QInputMethodEvent trimmed(event->preeditString(), event->attributes());
                trimmed.setCommitString(
                    fits, event->replacementStart(), event->replacementLength());
                QPlainTextEdit::inputMethodEvent(&trimmed);
                return;
            }
        }
        QPlainTextEdit::inputMethodEvent(event);
    }

private:
    // As much of text as fits in place of the selection.
    QString fitting(const QString &text) const
    {
        // A field without a unit limit has all the room an int holds: the sum must not wrap.
        const qsizetype room = m_room() + textCursor().selectedText().size();
        return text.left(prefixOfUnits(
            text, int(std::clamp<qsizetype>(room, 0, std::numeric_limits<int>::max()))));
    }

    std::function<qsizetype()> m_room;
};

} // namespace

CountedTextField::CountedTextField(int maxCharacters, int minLines, int maxLines, QWidget *parent)
    : CountedTextField(Counting::graphemes, maxCharacters, minLines, maxLines, parent)
{}

CountedTextField::CountedTextField(
    Counting counting, int maxCharacters, int minLines, int maxLines, QWidget *parent)
    : QWidget(parent)
    , m_counting(counting)
    , m_maxCharacters(maxCharacters)
    , m_minLines(minLines)
    , m_maxLines(maxLines)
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
        m_text = new RoomedTextEdit([this]() -> qsizetype {
            if (m_counting != Counting::utf16Units)
                return std::numeric_limits<int>::max();
            return m_maxCharacters - currentCount();
        });
        m_text->setTabChangesFocus(true);
        fitLines();
        m_text->installEventFilter(this);
        m_text->viewport()->installEventFilter(this);
        connect(m_text, &QPlainTextEdit::textChanged, this, &CountedTextField::enforceLimit);
        followDocument();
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

void CountedTextField::setDocument(QTextDocument *document)
{
    if (!m_text || !document)
        return;
    m_text->setDocument(document);
    followDocument();
    // What the document already holds counts as come in.
    m_changeAt = 0;
    m_changeAdded = currentCount();
    enforceLimit();
}

bool CountedTextField::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport is resized after the edit has laid it out, so the room around it is
    // known then; the edit's own events bring a new font or style.
    const QEvent::Type type = event->type();
    if ((watched == m_text->viewport() && type == QEvent::Resize) ||
        (watched == m_text &&
         (type == QEvent::Polish || type == QEvent::FontChange || type == QEvent::StyleChange)))
        fitLines();
    return QWidget::eventFilter(watched, event);
}

void CountedTextField::fitLines()
{
    const int line = m_text->fontMetrics().lineSpacing();
    // Until the edit has laid its viewport out inside itself, the frame alone.
    const int viewport = m_text->viewport()->height();
    const int chrome = viewport > 0 && viewport <= m_text->height() ? m_text->height() - viewport
                                                                    : 2 * m_text->frameWidth();
    // And a pixel more: the edit scrolls unless its lines are shorter than the viewport.
    const int room = chrome + 2 * int(std::ceil(m_text->document()->documentMargin())) + 1;
    const int least = m_minLines * line + room;
    const int most = m_maxLines * line + room;
    if (m_text->minimumHeight() == least && m_text->maximumHeight() == most)
        return;
    m_text->setMinimumHeight(least);
    m_text->setMaximumHeight(most);
}

void CountedTextField::followDocument()
{
    disconnect(m_changes);
    m_changes = connect(m_text->document(),
                        &QTextDocument::contentsChange,
                        this,
                        [this](int position, int, int added) {
                            m_changeAt = position;
                            m_changeAdded = added;
                        });
}

int CountedTextField::currentCount() const
{
    // A plain text document counts one more than its text: the end of its last block.
    if (m_text && m_counting == Counting::utf16Units)
        return m_text->document()->characterCount() - 1;
    return count(text());
}

void CountedTextField::enforceUnitLimit()
{
    const int excess = currentCount() - m_maxCharacters;
    if (excess > 0) {
        // Typing or pasting past the limit keeps what came before, as a length limit does:
        // the end of what came in goes, never half of a surrogate pair.
        QTextDocument *document = m_text->document();
        const int end = std::min(m_changeAt + m_changeAdded, currentCount());
        int start = std::max(0, end - excess);
        if (start > 0 && document->characterAt(start - 1).isHighSurrogate() &&
            document->characterAt(start).isLowSurrogate())
            --start;
        m_enforcing = true;
        QTextCursor cut(document);
        cut.setPosition(start);
        cut.setPosition(end, QTextCursor::KeepAnchor);
        // With the edit that went too far, where that was one edit block.
        cut.joinPreviousEditBlock();
        cut.removeSelectedText();
        cut.endEditBlock();
        m_enforcing = false;
    }
    updateCounter();
    Q_EMIT textChanged();
}

void CountedTextField::enforceLimit()
{
    if (m_enforcing)
        return;
    if (m_text && m_counting == Counting::utf16Units) {
        enforceUnitLimit();
        return;
    }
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
    m_counter->setText(u"%1/%2"_s.arg(currentCount()).arg(m_maxCharacters));
}
