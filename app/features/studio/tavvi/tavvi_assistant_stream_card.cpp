/*
 * Shows streamed text in a read-only view that never scrolls and instead grows with its content.
 * Parts gather in a pending string, and one queued flush moves them to the end of the document.
 * The resulting change of document size calls the fitting step, which sets the view's fixed
 * height. Text is therefore either pending or in the document, and readers have to join the two.
 */
#include "features/studio/tavvi/tavvi_assistant_stream_card.h"

#include <QAbstractTextDocumentLayout>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

TavviAssistantStreamCard::TavviAssistantStreamCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"tavvi-assistant-streaming"_s);
    m_view = new QPlainTextEdit(this);
    m_view->setObjectName(u"tavvi-assistant-streaming-text"_s);
    m_view->setReadOnly(true);
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setFrameShape(QFrame::NoFrame);
    // The card's own surface shows through, in either theme.
    m_view->viewport()->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);
    connect(document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged,
            this,
            [this] { fit(); });
    fit();
}

void TavviAssistantStreamCard::append(const QString &part)
{
    if (part.isEmpty())
        return;
    m_pending += part;
    // One queued flush serves every part that arrives before it runs: "a", "b" and "c" in one turn
    // become a single insertion of "abc".
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { flush(); }, Qt::QueuedConnection);
}

void TavviAssistantStreamCard::flush()
{
    m_flushQueued = false;
    if (m_pending.isEmpty())
        return;
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    // The exchange empties the pending text as it is taken, so no part goes in twice.
    end.insertText(std::exchange(m_pending, QString()));
}

void TavviAssistantStreamCard::clear()
{
    // A flush already queued still runs. It finds nothing pending and returns, or inserts the
    // parts appended since the clear.
    m_pending.clear();
    if (!document()->isEmpty())
        document()->clear();
}

QString TavviAssistantStreamCard::text() const
{
    return document()->toPlainText() + m_pending;
}

QTextDocument *TavviAssistantStreamCard::document() const
{
    return m_view->document();
}

void TavviAssistantStreamCard::fit()
{
    // A plain text layout measures its height in lines.
    const qreal lines = document()->documentLayout()->documentSize().height();
    const QMargins margins = m_view->contentsMargins();
    // At least one line is kept, so an empty card still has a height. Three lines at a spacing of
    // 16 with a document margin of 4 and no contents margins give 3 * 16 + 8 = 56.
    const int height =
        int(std::ceil(std::max<qreal>(lines, 1))) * m_view->fontMetrics().lineSpacing() +
        int(2 * document()->documentMargin()) + margins.top() + margins.bottom();
    if (m_view->height() != height)
        m_view->setFixedHeight(height);
}
