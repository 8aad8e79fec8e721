#include "features/chat/view/chat_streamed_answer_text.h"

#include "features/chat/view/chat_message_presentation.h"

QString ChatStreamedAnswerText::normalized(const QString &content)
{
    if (content.size() < m_settled ||
        QStringView(content).first(m_settled) != QStringView(m_content).first(m_settled)) {
        m_settled = 0;
        m_head.clear();
        m_headChanged = false;
    }
    // A cut after a blank that is not a carriage return splits neither a name nor a "\r\n".
    qsizetype cut = content.size();
    while (cut > m_settled) {
        const QChar before = content.at(cut - 1);
        if (before == u' ' || before == u'\n' || before == u'\t')
            break;
        --cut;
    }
    if (cut > m_settled) {
        const QString piece = content.sliced(m_settled, cut - m_settled);
        const QString normalized = normalizedAnswerText(piece);
        m_headChanged = m_headChanged || normalized != piece;
        m_head += normalized;
        m_settled = cut;
    }
    m_content = content;
    const QString tail = content.sliced(m_settled);
    const QString normalizedTail = normalizedAnswerText(tail);
    // Most answers need no change at all: they are shown as they came, without a copy.
    if (!m_headChanged && normalizedTail == tail)
        return content;
    return m_head + normalizedTail;
}
