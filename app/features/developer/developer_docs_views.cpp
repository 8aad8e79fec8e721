/*
 * Builds the progress and error panes and draws the line icons of the documentation screens. The
 * icon functions all end in tintedIcon(), which prepares a pixmap and a pen and lets
 * paintSection() choose the strokes by name. Colour and pixel ratio are fixed in the bitmap, so a
 * change of theme or screen needs a new icon.
 */
#include "features/developer/developer_docs_views.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/state_page_body.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace DeveloperDocsViews {

namespace {

constexpr int kErrorTextWidth = 420;

// Draws with the pen the caller has set. Each glyph is laid out on a grid of 24 by 24 units and
// returns when done; a name that matches none of them falls through to the document outline at the
// end.
void paintSection(QPainter &painter, const QString &section, const QRectF &box)
{
    // Scales the grid to the box, which is taken to be square as only its width counts. In a box
    // 48 wide a unit is 2, so at(13, 11) lies 26 right of and 22 below the corner.
    const qreal unit = box.width() / 24.0;
    const auto at = [&box, unit](qreal x, qreal y) {
        return QPointF(box.left() + x * unit, box.top() + y * unit);
    };
    if (section == u"#open-external") {
        painter.drawLine(at(13, 11), at(21, 3));
        painter.drawLine(at(15, 3), at(21, 3));
        painter.drawLine(at(21, 3), at(21, 9));
        painter.drawLine(at(18, 14), at(18, 20));
        painter.drawLine(at(18, 20), at(4, 20));
        painter.drawLine(at(4, 20), at(4, 6));
        painter.drawLine(at(4, 6), at(10, 6));
        return;
    }
    if (section == u"#copy") {
        painter.drawRoundedRect(QRectF(at(8, 8), at(20, 20)), 2 * unit, 2 * unit);
        // Only the left and top edges of the rear sheet are drawn, as the front one would cover
        // the rest.
        painter.drawLine(at(4, 16), at(4, 6));
        painter.drawLine(at(4, 6), at(6, 4));
        painter.drawLine(at(6, 4), at(16, 4));
        return;
    }
    if (section == u"#close") {
        painter.drawLine(at(6, 6), at(18, 18));
        painter.drawLine(at(18, 6), at(6, 18));
        return;
    }
    if (section == u"#check") {
        painter.drawLine(at(5, 12), at(10, 17));
        painter.drawLine(at(10, 17), at(19, 7));
        return;
    }
    if (section == u"#refresh") {
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // This arc starts at 60 degrees and spans 280, ending at 340; the open 80 degrees are on
        // the right, with the arrowhead near their upper end.
        painter.drawArc(QRectF(at(4, 4), at(20, 20)), 60 * 16, 280 * 16);
        painter.drawLine(at(16, 3), at(16.9, 7.1));
        painter.drawLine(at(16.9, 7.1), at(12.8, 8));
        return;
    }
    if (section == u"#plus") {
        painter.drawLine(at(12, 5), at(12, 19));
        painter.drawLine(at(5, 12), at(19, 12));
        return;
    }
    if (section == u"#terminal") {
        painter.drawRoundedRect(QRectF(at(3, 4), at(21, 20)), 2 * unit, 2 * unit);
        painter.drawLine(at(7, 9), at(10, 12));
        painter.drawLine(at(10, 12), at(7, 15));
        painter.drawLine(at(12, 15), at(17, 15));
        return;
    }
    if (section == u"#models") {
        painter.drawRoundedRect(QRectF(at(4, 4), at(20, 20)), 3 * unit, 3 * unit);
        painter.drawRect(QRectF(at(9, 9), at(15, 15)));
        painter.drawLine(at(9, 2), at(9, 4));
        painter.drawLine(at(15, 2), at(15, 4));
        painter.drawLine(at(9, 20), at(9, 22));
        painter.drawLine(at(15, 20), at(15, 22));
        return;
    }
    if (section == u"#book") {
        painter.drawLine(at(12, 6), at(12, 20));
        painter.drawLine(at(3, 5), at(9, 5));
        // A quarter circle around (9, 8) with radius 3: it leads from the end of the page's top
        // edge at (9, 5) down to the spine at (12, 8). The arc of the right page mirrors it around
        // (15, 8).
        painter.drawArc(QRectF(at(6, 5), at(12, 11)), 0, 90 * 16);
        painter.drawLine(at(3, 5), at(3, 18));
        painter.drawLine(at(3, 18), at(12, 20));
        painter.drawLine(at(21, 5), at(15, 5));
        painter.drawArc(QRectF(at(12, 5), at(18, 11)), 90 * 16, 90 * 16);
        painter.drawLine(at(21, 5), at(21, 18));
        painter.drawLine(at(21, 18), at(12, 20));
        return;
    }
    if (section == u"#login") {
        painter.drawLine(at(14, 4), at(19, 4));
        painter.drawLine(at(19, 4), at(19, 20));
        painter.drawLine(at(19, 20), at(14, 20));
        painter.drawLine(at(4, 12), at(14, 12));
        painter.drawLine(at(10, 8), at(14, 12));
        painter.drawLine(at(14, 12), at(10, 16));
        return;
    }
    if (section == u"#info") {
        painter.drawEllipse(QRectF(at(3, 3), at(21, 21)));
        painter.drawLine(at(12, 11), at(12, 17));
        // The round cap of the caller's pen turns this point into a dot as wide as the strokes.
        painter.drawPoint(at(12, 7.5));
        return;
    }
    if (section == u"api-key") {
        painter.drawEllipse(QRectF(at(3, 8), at(11, 16)));
        painter.drawLine(at(11, 12), at(21, 12));
        painter.drawLine(at(18, 12), at(18, 16));
        painter.drawLine(at(21, 12), at(21, 15));
        return;
    }
    // The sheet shared by the remaining sections, with its top right corner cut from (15, 3) to
    // (19, 7). Billing gets three lines of text, the last one shorter; any other name gets the
    // folded corner and two lines, so an unknown section still has an icon.
    QPainterPath outline;
    outline.moveTo(at(6, 3));
    outline.lineTo(at(15, 3));
    outline.lineTo(at(19, 7));
    outline.lineTo(at(19, 21));
    outline.lineTo(at(6, 21));
    outline.closeSubpath();
    painter.drawPath(outline);
    if (section == u"billing") {
        painter.drawLine(at(9, 10), at(16, 10));
        painter.drawLine(at(9, 14), at(16, 14));
        painter.drawLine(at(9, 18), at(13, 18));
        return;
    }
    painter.drawLine(at(15, 3), at(15, 7));
    painter.drawLine(at(15, 7), at(19, 7));
    painter.drawLine(at(9, 13), at(16, 13));
    painter.drawLine(at(9, 17), at(16, 17));
}

} // namespace

QWidget *progressPane(const QString &name)
{
    return StatePageBody::progressView(name);
}

QWidget *errorPane(const QString &name, const QString &message, std::function<void()> retry)
{
    auto *pane = new QWidget;
    pane->setObjectName(name);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl);
    layout->setSpacing(kPaddingL);
    // This stretch and the one after the button share the spare height, which keeps message and
    // button in the middle.
    layout->addStretch();
    auto *text = new QLabel(message);
    text->setObjectName(name + u"-message"_s);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setMaximumWidth(kErrorTextWidth);
    layout->addWidget(text, 0, Qt::AlignCenter);
    // The label is read once, so a pane has to be built anew to show another language.
    auto *button = new QPushButton(strings(pane).retryLabel());
    button->setObjectName(name + u"-retry"_s);
    // With the pane as context the connection ends when the pane does. An empty callback is
    // accepted, and the button then does nothing.
    QObject::connect(button, &QPushButton::clicked, pane, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    layout->addWidget(button, 0, Qt::AlignCenter);
    layout->addStretch();
    return pane;
}

QIcon openExternalIcon(const QWidget *widget, int size)
{
    return sectionIcon(u"#open-external"_s, widget, size);
}

QIcon sectionIcon(const QString &section, const QWidget *widget, int size)
{
    return tintedIcon(section, widget, size, ThemeScope::of(widget).scheme.onSurfaceVariant);
}

QIcon tintedIcon(const QString &section, const QWidget *widget, int size, const QColor &color)
{
    // The pixmap holds device pixels while the drawing uses logical ones: size 24 at ratio 2 gives
    // 48 by 48 pixels, still painted as 24 by 24. The ratio must be set before the painter is
    // opened, which takes its scale from it. Without a widget the ratio is 1.
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is two grid units wide, so it grows with the icon: 2 at size 24 and 4 at size 48.
    QPen pen(color, 2.0 * size / 24.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    paintSection(painter, section, QRectF(0, 0, size, size));
    // Painting ends before the pixmap is handed over, since copying one that is still being
    // painted on forces a deep copy.
    painter.end();
    return QIcon(pixmap);
}

} // namespace DeveloperDocsViews
