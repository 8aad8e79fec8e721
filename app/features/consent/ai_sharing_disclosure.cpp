/*
 * Lays out an introduction, the recipient entries and a closing text in one column. The entries
 * are built once from the given state, which is not kept, so a changed state needs a new widget. A
 * refresh rewrites just the introduction and the closing text.
 */
#include "features/consent/ai_sharing_disclosure.h"

#include "core/theme/vantle_tokens.h"
#include "features/consent/consent_texts.h"
#include "features/consent/sharing_recipient_entry.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

AiSharingDisclosure::AiSharingDisclosure(Json state, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"ai-sharing-disclosure"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPaddingM);
    m_intro = new QLabel;
    m_intro->setObjectName(u"ai-sharing-disclosure-intro"_s);
    m_intro->setWordWrap(true);
    column->addWidget(m_intro);
    for (const Json &recipient : JsonRead::array(state, "recipients")) {
        // Elements that are not objects are skipped, so a list holding one object and one null
        // gives one entry. An empty list leaves the two texts alone.
        if (recipient.is_object())
            column->addWidget(new SharingRecipientEntry(recipient));
    }
    m_closing = new QLabel;
    m_closing->setObjectName(u"ai-sharing-disclosure-closing"_s);
    m_closing->setWordWrap(true);
    column->addWidget(m_closing);
    refresh();
}

void AiSharingDisclosure::refresh()
{
    const ConsentTexts texts = ConsentTexts::of(this);
    m_intro->setText(texts.aiSharingIntro());
    m_closing->setText(texts.aiSharingClosing());
}
