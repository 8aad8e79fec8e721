/*
 * Paints the chip by hand on top of QAbstractButton, which supplies the clicks, the keyboard
 * handling and the pressed state. The hint is never drawn; it goes only into the accessible name.
 */
#include "features/chat/scanner/object_recognition_tag.h"

#include "features/chat/scanner/scanner_glyphs.h"
#include "features/chat/scanner/scanner_texts.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr QColor kChip{255, 255, 255};
constexpr QColor kDark{0x16, 0x1a, 0x1d};
constexpr QColor kGrey{0x8a, 0x90, 0x96};

} // namespace

ObjectRecognitionTag::ObjectRecognitionTag(ObjectRecognitionResult result,
                                           QString hint,
                                           QWidget *parent)
    : QAbstractButton(parent), m_result(std::move(result))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Reads m_result because the result parameter has been moved from by now.
    setToolTip(m_result.title);
    setHint(hint);
    setFixedHeight(kHeight);
}

void ObjectRecognitionTag::setHint(const QString &hint)
{
    setAccessibleName(ScannerTexts::of(this).tagAnnouncement(m_result.title, hint));
}

void ObjectRecognitionTag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom inset is larger to leave room for the shadow, the same shape moved down by 2.
    const QRectF card = QRectF(rect()).adjusted(2, 2, -2, -4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 138));
    painter.drawRoundedRect(card.translated(0, 2), 16, 16);
    painter.setBrush(isDown() ? kChip.darker(106) : kChip);
    painter.drawRoundedRect(card, 16, 16);
    if (hasFocus()) {
        painter.setPen(QPen(kDark, 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by 1, the 2 px stroke stays inside the card's edge.
        painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), 15, 15);
        painter.setPen(Qt::NoPen);
    }
    const QRectF circle(card.left() + 10, card.center().y() - 16, 32, 32);
    painter.setBrush(kDark);
    painter.drawEllipse(circle);
    ScannerGlyphs::paint(painter,
                         ScannerGlyphs::Glyph::object,
                         QRectF(circle.center() - QPointF(8.5, 8.5), QSizeF(17, 17)),
                         Qt::white);
    const QRectF chevron(card.right() - 28, card.center().y() - 9, 18, 18);
    ScannerGlyphs::paint(painter, ScannerGlyphs::Glyph::chevronRight, chevron, kGrey);
    QFont font = this->font();
    font.setPixelSize(15);
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.setPen(kDark);
    // The title gets what lies between the circle and the chevron, with gaps of 10 and 6. At a
    // width of 300 the box runs from x 54 to 264, so 210 is left for the text.
    const QRectF textBox(
        circle.right() + 10, card.top(), chevron.left() - 6 - circle.right() - 10, card.height());
    const QString title =
        QFontMetrics(font).elidedText(m_result.title, Qt::ElideRight, int(textBox.width()));
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, title);
}
