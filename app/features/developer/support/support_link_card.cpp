/*
 * Makes a whole card act as a single button. Child labels hold the texts, and paintEvent() draws
 * the frame, the hover or pressed tint and the focus mark beneath them. The labels let mouse
 * events through, so the pointer always acts on the card itself.
 */
#include "features/developer/support/support_link_card.h"

#include "platform/controls/outlined_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

using namespace Qt::StringLiterals;

SupportLinkCard::SupportLinkCard(const QString &objectName,
                                 const QString &title,
                                 const QString &subtitle,
                                 QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(objectName);
    // The button has no text() of its own, so a screen reader gets the title from here.
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    m_leading = new QLabel;
    m_leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A hidden label takes no room in the row, so a card without an icon begins with its title.
    m_leading->hide();
    row->addWidget(m_leading);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleLabel = new QLabel(title);
    QFont bold = titleLabel->font();
    bold.setWeight(QFont::DemiBold);
    titleLabel->setFont(bold);
    titleLabel->setWordWrap(true);
    // Shows markup as typed, so a title containing "<b>" is not turned into bold text.
    titleLabel->setTextFormat(Qt::PlainText);
    auto *subtitleLabel = new QLabel(subtitle);
    subtitleLabel->setWordWrap(true);
    subtitleLabel->setTextFormat(Qt::PlainText);
    for (QLabel *label : {titleLabel, subtitleLabel}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
    // The texts take all spare width, which keeps the chevron at the far edge.
    row->addLayout(texts, 1);
    auto *chevron = new QLabel(u"›"_s);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
}

void SupportLinkCard::setLeadingIcon(const QIcon &icon)
{
    m_leading->setPixmap(icon.pixmap(24, 24, QIcon::Normal));
    // A null icon hides the label again.
    m_leading->setVisible(!icon.isNull());
}

void SupportLinkCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    OutlinedCard::paintCard(painter, this, rect());
    // The tint is inset by one pixel to leave the card's edge visible: a 300 by 80 card is filled
    // over 298 by 78.
    if (isDown() || underMouse())
        painter.fillRect(rect().adjusted(1, 1, -1, -1),
                         palette().color(QPalette::Highlight).lighter(190));
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        // initFrom() sets the rectangle to the whole widget, so the smaller one must be assigned
        // after it.
        option.initFrom(this);
        option.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
