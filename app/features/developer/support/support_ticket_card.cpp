/*
 * Builds a clickable list row from labels and paints the card, press, hover and focus looks
 * itself. The constructor reads the ticket once and keeps no copy, so a changed ticket needs a new
 * card. The labels let the mouse through, which leaves hover and clicks to the button beneath
 * them.
 */
#include "features/developer/support/support_ticket_card.h"

#include "features/developer/support/support_date.h"
#include "platform/controls/outlined_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

using namespace Qt::StringLiterals;

SupportTicketCard::SupportTicketCard(const SupportTicket &ticket,
                                     const SupportCopy &copy,
                                     QWidget *parent)
    : QAbstractButton(parent)
{
    // The ticket id makes the name distinct among the cards of a list.
    setObjectName(u"support-ticket-"_s + ticket.id);
    setAccessibleName(ticket.subject);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new QLabel(ticket.subject);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    title->setWordWrap(true);
    // Without this QLabel guesses the format, and a subject containing tags could be rendered as
    // rich text.
    title->setTextFormat(Qt::PlainText);
    auto *subtitle =
        new QLabel(copy.status(ticket.status) + u" · "_s + copy.category(ticket.category) + u'\n' +
                   supportDate(QLocale(), ticket.lastActivityAt));
    subtitle->setTextFormat(Qt::PlainText);
    for (QLabel *label : {title, subtitle}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);
    auto *chevron = new QLabel(u"›"_s);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
}

void SupportTicketCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    OutlinedCard::paintCard(painter, this, rect());
    // Drawn over the card but inset by one pixel, so the outline stays visible; the focus frame
    // follows on top.
    if (isDown() || underMouse())
        painter.fillRect(rect().adjusted(1, 1, -1, -1),
                         palette().color(QPalette::Highlight).lighter(190));
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
