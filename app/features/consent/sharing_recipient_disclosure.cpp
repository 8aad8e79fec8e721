/*
 * Turns a disclosure document into a column of recipient entries followed by one closing text. The
 * entries are built once, while refresh() picks the closing text again from the kept document.
 */
#include "features/consent/sharing_recipient_disclosure.h"

#include "core/strings/app_strings_scope.h"
#include "features/consent/sharing_recipient_entry.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SharingRecipientDisclosure::SharingRecipientDisclosure(Json disclosure, QWidget *parent)
    : QWidget(parent), m_disclosure(std::move(disclosure))
{
    setObjectName(u"sharing-recipient-disclosure"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const Json &recipient : JsonRead::array(m_disclosure, "recipients")) {
        // Elements that are not objects are skipped: an object, a number and another object give
        // two entries.
        if (recipient.is_object())
            column->addWidget(new SharingRecipientEntry(recipient));
    }
    m_choices = new QLabel;
    m_choices->setObjectName(u"sharing-recipient-choices"_s);
    m_choices->setWordWrap(true);
    m_choices->setTextFormat(Qt::PlainText);
    column->addWidget(m_choices);
    refresh();
}

void SharingRecipientDisclosure::refresh()
{
    // The document carries both languages under separate keys.
    m_choices->setText(
        JsonRead::string(m_disclosure, strings(this).isChinese() ? "choicesZh" : "choicesEn"));
}
