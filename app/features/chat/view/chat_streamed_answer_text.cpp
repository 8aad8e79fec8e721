#include "features/chat/view/chat_streamed_answer_text.h"

#include "features/chat/view/chat_message_presentation.h"

QString ChatStreamedAnswerText::normalized(const QString &content)
{
    if (content.size() < m_settled ||
        QStringView(content).first(m_settled) != QStringView(m_content).first(m_settled)) {
        m_settled = 0;
        m_head.clear();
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
        m_head += normalizedAnswerText(content.sliced(m_settled, cut - m_settled));
        m_settled = cut;
    }
    m_content = content;
    if (m_settled == content.size())
        return m_head;
    return m_head + normalizedAnswerText(content.sliced(m_settled));
}
