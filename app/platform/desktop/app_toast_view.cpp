/*
 * Shows a message card over the whole overlay, fades and slides it in, and reports through two
 * handlers when its time is up or its action is pressed. The handlers are set first, then start()
 * shows it, and remove() ends it for good. No geometry is stored: painting, button placement and
 * cardRect() each ask layoutFor() again with the current style and width, so they agree. The
 * action button is a child of the overlay and not of this view, which therefore has to place,
 * fade, raise and delete it itself.
 */
#include "platform/desktop/app_toast_view.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "platform/desktop/app_toast_action_button.h"
#include "platform/desktop/app_toast_style.h"
#include "platform/navigation/app_navigator.h"
#include "platform/reduced_motion.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kEntranceMs = 160;

QAccessibleInterface *accessibleToast(const QString &className, QObject *object)
{
    // The class name is compared before the cast, which makes it valid; nullptr leaves other
    // objects to the remaining factories.
    if (className == QLatin1String(AppToastView::staticMetaObject.className()) &&
        object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::AlertMessage);
    return nullptr;
}

void installAccessibleFactory()
{
    // The initialiser of a static local runs once, so later toasts do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleToast);
        return true;
    }();
    Q_UNUSED(installed);
}

// The width is that of the widest line, which lets a card with a short message shrink around it.
struct WrappedText
{
    QStringList lines;
    qreal width = 0;
};

// The message in lines of at most width, the last allowed line cut with an ellipsis.
WrappedText wrap(const QString &message, const QFont &font, qreal width, int maxLines)
{
    QString text = message;
    // QTextLayout breaks lines at the line separator character and not at a newline.
    text.replace(u'\n', QChar::LineSeparator);
    const QFontMetricsF metrics(font);
    WrappedText wrapped;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const int end = line.textStart() + line.textLength();
        // With four lines allowed, three are already stored here and the fourth does not reach the
        // end of the text. That line is replaced by everything left, cut with an ellipsis.
        if (wrapped.lines.size() == maxLines - 1 && end < text.size()) {
            QString rest = text.mid(line.textStart());
            // The remaining paragraphs are joined with spaces, as the cut text has to stay on one
            // line.
            rest.replace(QChar::LineSeparator, u' ');
            const QString elided = metrics.elidedText(rest, Qt::ElideRight, width);
            wrapped.lines.append(elided);
            wrapped.width = std::max(wrapped.width, metrics.horizontalAdvance(elided));
            break;
        }
        QString shown = text.mid(line.textStart(), line.textLength());
        // The break character and the spaces before it belong to the line's range but should not
        // be drawn.
        while (!shown.isEmpty() && (shown.back() == QChar::LineSeparator || shown.back() == u' '))
            shown.chop(1);
        wrapped.lines.append(shown);
        wrapped.width = std::max(wrapped.width, line.naturalTextWidth());
    }
    layout.endLayout();
    // One glyph can be wider than a very small width, and the card must not grow past its limit
    // for it.
    wrapped.width = std::min(wrapped.width, width);
    return wrapped;
}

} // namespace

// Positions in this view's coordinates with the card at rest, without the entrance offset. The
// action's rectangle stays null when there is no button.
struct AppToastView::Layout
{
    QRect card;
    QRect action;
    QRectF icon;
    QPointF textTopLeft;
    QStringList lines;
};

AppToastView::AppToastView(QWidget *overlay,
                           QString message,
                           AppToastTone tone,
                           std::chrono::milliseconds displayDuration,
                           const QString &actionLabel)
    : QWidget(overlay)
    , m_message(std::move(message))
    , m_tone(tone)
    , m_overlay(overlay)
    , m_displayDuration(displayDuration)
{
    installAccessibleFactory();
    setObjectName(u"app-toast"_s);
    // The view covers the whole overlay, so without this it would take the clicks meant for the
    // pages below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(m_message);

    m_timer.setSingleShot(true);
    m_timer.setInterval(displayDuration);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The callback may remove this toast.
        if (const std::function<void()> onDismiss = m_onDismiss)
            onDismiss();
    });

    m_entrance.setStartValue(0.0);
    m_entrance.setEndValue(1.0);
    m_entrance.setDuration(kEntranceMs);
    m_entrance.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_entrance, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_entranceProgress = value.toReal();
        // The button is a separate widget, so repainting the view alone would leave it behind the
        // moving card.
        placeAction();
        update();
    });

    if (!actionLabel.isEmpty()) {
        // As a child of this view the button would get no mouse events either, because the
        // attribute above also applies to children.
        m_action = new AppToastActionButton(actionLabel, overlay);
        m_action->hide();
        connect(m_action, &QAbstractButton::clicked, this, [this] {
            // The callback removes this toast.
            if (const std::function<void()> onAction = m_onAction)
                onAction();
        });
    }

    // No layout manages the toast, so it has to follow the overlay's size by watching its resize
    // events.
    overlay->installEventFilter(this);
    // Routes pushed later are raised over their navigator's children; the toast stays on top.
    if (auto *navigator = qobject_cast<AppNavigator *>(overlay))
        connect(navigator, &AppNavigator::changed, this, [this] { raiseLayers(); });
}

AppToastView::~AppToastView()
{
    // The button belongs to the overlay and would stay there after the view is gone.
    delete m_action.data();
}

void AppToastView::setOnDismiss(std::function<void()> onDismiss)
{
    m_onDismiss = std::move(onDismiss);
}

void AppToastView::setOnAction(std::function<void()> onAction)
{
    m_onAction = std::move(onAction);
}

void AppToastView::start()
{
    // Needed before placeAction(), which reads the view's width and position.
    if (m_overlay)
        setGeometry(m_overlay->rect());
    if (ReducedMotion::instance().isReduced()) {
        // Starts at the end state, so the first paint already shows the card opaque and in place.
        m_entranceProgress = 1;
    } else {
        m_entranceProgress = 0;
        m_entrance.start();
    }
    QWidget::show();
    // Done before the button is shown, so that it doesn't appear at a stale position first.
    placeAction();
    if (m_action)
        m_action->show();
    raiseLayers();
    // Runs alongside the entrance, so the display time includes it: of 3000 ms, the first 160 are
    // spent fading in.
    m_timer.start();
    if (QAccessible::isActive()) {
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

void AppToastView::remove()
{
    // Both handlers go first, so a timeout or click that still comes in during removal calls
    // nothing.
    m_onDismiss = {};
    m_onAction = {};
    m_timer.stop();
    m_entrance.stop();
    QWidget::hide();
    if (m_action) {
        m_action->hide();
        m_action->deleteLater();
    }
    // Deferred because remove() can be reached from this view's own timer or click handler, which
    // must return before the object dies.
    deleteLater();
}

QRect AppToastView::cardRect() const
{
    return layoutFor(toastStyle()).card;
}

bool AppToastView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_overlay && event->type() == QEvent::Resize) {
        setGeometry(m_overlay->rect());
        placeAction();
    }
    // The event is only observed; the base class lets it pass on to the overlay.
    return QWidget::eventFilter(watched, event);
}

void AppToastView::placeAction()
{
    if (!m_action)
        return;
    const AppToastStyle style = toastStyle();
    // Must precede layoutFor(), which asks the button for its size hint, and that hint is computed
    // from this style.
    m_action->setStyle({.foreground = style.actionForeground,
                        .font = style.actionFont,
                        .padding = style.actionPadding,
                        .height = style.actionHeight,
                        .radius = style.actionRadius});
    // The same slide as the card's in paintEvent, rounded because widgets sit on whole pixels:
    // with an offset of 8, progress 0 gives -8, 0.25 gives -6 and 1 gives 0.
    const int offset = qRound(-style.entranceOffset * (1 - m_entranceProgress));
    // The layout is relative to this view and the button's geometry to the overlay, hence the
    // added pos().
    m_action->setGeometry(layoutFor(style).action.translated(pos() + QPoint(0, offset)));
    m_action->setOpacity(m_entranceProgress);
}

void AppToastView::raiseLayers()
{
    // The view goes up first and the button after it; the other way round the card would be
    // painted over the button.
    raise();
    if (m_action)
        m_action->raise();
}

AppToastStyle AppToastView::toastStyle() const
{
    // Built anew on each call, so the next paint picks up a changed theme or text scale.
    return AppToastStyle::of(ThemeScope::of(this), m_tone, VantleTextScaleBoundary::of(this));
}

AppToastView::Layout AppToastView::layoutFor(const AppToastStyle &style) const
{
    const QMargins &padding = style.padding;
    // An overlay narrower than both margins gives 0 and not a negative width.
    const int available = std::max(0, width() - 2 * style.sideMargin);
    const int cardMax = std::min(style.maxWidth, available);
    const QSize action = m_action ? m_action->sizeHint() : QSize();
    const int actionSpace = m_action ? style.actionGap + action.width() : 0;
    // What the card needs besides text. Padding 16 on each side, icon 20 and gap 10 make 62,
    // leaving 498 of 560 for the message; an action 84 wide with its gap of 8 makes 154 and leaves
    // 406.
    const int chrome =
        padding.left() + style.iconSize + style.iconGap + actionSpace + padding.right();
    const WrappedText text =
        wrap(m_message, style.font, std::max(0, cardMax - chrome), style.maxLines);

    const qreal textHeight = text.lines.size() * style.lineHeight;
    // Without an action the size is QSize(), whose height of -1 never wins here. One text line of
    // 20 beside a button of 36 gives 36, so the card is 60 high with padding 12.
    const int contentHeight = std::max({style.iconSize, qCeil(textHeight), action.height()});
    // Rounded up so that a fraction of a pixel doesn't cut the text. In a view 800 wide, text of
    // 200 gives a card of 262 starting at 269.
    const int cardWidth = std::min(cardMax, chrome + qCeil(text.width));
    const int cardHeight = padding.top() + contentHeight + padding.bottom();

    Layout layout;
    layout.card = QRect((width() - cardWidth) / 2, style.topMargin, cardWidth, cardHeight);
    const int contentTop = layout.card.top() + padding.top();
    layout.icon = QRectF(layout.card.left() + padding.left(),
                         contentTop + (contentHeight - style.iconSize) / 2.0,
                         style.iconSize,
                         style.iconSize);
    layout.textTopLeft = QPointF(layout.icon.right() + style.iconGap,
                                 contentTop + (contentHeight - textHeight) / 2.0);
    layout.lines = text.lines;
    if (m_action) {
        // QRect::right() is the last pixel inside, so 1 is added to reach the edge. A card at 100
        // and 300 wide has its edge at 400; with padding 16 and a button of 84 the button starts
        // at 300.
        layout.action = QRect(layout.card.right() + 1 - padding.right() - action.width(),
                              contentTop + (contentHeight - action.height()) / 2,
                              action.width(),
                              action.height());
    }
    return layout;
}

//                 16            10
//   12  +--------+------+------+----------------------------+----+
//       |        | icon |      | message, up to four lines  |    |  padding 12 above and below
//       +--------+------+------+----------------------------+----+
//       ^ at least 16 from each side, at most 560 wide, 14 radius, centred
//   With an action, its button (36 high, 12 inset) follows the message after a gap of 8.
void AppToastView::paintEvent(QPaintEvent *)
{
    const AppToastStyle style = toastStyle();
    const Layout layout = layoutFor(style);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_entranceProgress);
    // Moves the card, its shadow, icon and text together; the button makes the same move in
    // placeAction().
    painter.translate(0, -style.entranceOffset * (1 - m_entranceProgress));

    // Elevation as a soft penumbra below the card: each ring adds its share of the shadow.
    const QRectF card = layout.card;
    painter.setPen(Qt::NoPen);
    QColor ring = style.shadow;
    // With an elevation of 6 each ring has a sixth of the alpha. All six overlap next to the card
    // and only the widest reaches the rim, so the shadow thins outwards.
    ring.setAlphaF(style.shadow.alphaF() / style.elevation);
    painter.setBrush(ring);
    for (int spread = style.elevation; spread > 0; --spread) {
        // Moved down by half the elevation: at 6 the widest ring shows 3 above the card and 9
        // below it.
        const QRectF shadow =
            card.adjusted(-spread, -spread, spread, spread).translated(0, style.elevation / 2.0);
        painter.drawRoundedRect(shadow, style.radius + spread, style.radius + spread);
    }

    painter.setBrush(style.background);
    painter.drawRoundedRect(card, style.radius, style.radius);

    paintIcon(painter, layout.icon, style);

    painter.setPen(style.foreground);
    painter.setFont(style.font);
    const QFontMetricsF metrics(style.font);
    // drawText() takes the baseline, not the top. In a line of 20, a font 16 high with an ascent
    // of 12 is centred by 2 and has its baseline at 14.
    const qreal baseline = (style.lineHeight - metrics.height()) / 2 + metrics.ascent();
    for (int i = 0; i < layout.lines.size(); ++i) {
        const QPointF origin = layout.textTopLeft + QPointF(0, i * style.lineHeight + baseline);
        painter.drawText(origin, layout.lines.at(i));
    }
}

// Outlined circle glyphs: "i" for information, a check for success, "!" for errors.
void AppToastView::paintIcon(QPainter &painter, const QRectF &box, const AppToastStyle &style) const
{
    // For an icon of 20 the stroke is 2 and the circle 16 across, so half the stroke outside it
    // still lies within the box.
    const qreal stroke = style.iconSize / 10.0;
    const QRectF circle = box.adjusted(stroke, stroke, -stroke, -stroke);
    const QPointF c = circle.center();
    const qreal r = circle.width() / 2;

    QPen pen(style.icon, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);

    // Takes its height in radii from the centre, positive downwards. It fills without an outline,
    // then restores the pen and empty brush that the strokes rely on.
    const auto dot = [&](qreal dy) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(style.icon);
        painter.drawEllipse(QPointF(c.x(), c.y() + dy * r), stroke * 0.7, stroke * 0.7);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
    };
    const auto bar = [&](qreal fromDy, qreal toDy) {
        painter.drawLine(QPointF(c.x(), c.y() + fromDy * r), QPointF(c.x(), c.y() + toDy * r));
    };

    switch (m_tone) {
    case AppToastTone::info:
        // With a radius of 8 the dot sits 3.6 above the centre and the bar runs from 0.4 above to
        // 4 below; the error glyph mirrors this.
        dot(-0.45);
        bar(-0.05, 0.5);
        break;
    case AppToastTone::error:
        bar(-0.5, 0.05);
        dot(0.45);
        break;
    case AppToastTone::success: {
        QPainterPath check;
        // At radius 8 the check runs from 3.6 left of the centre to a low point 2.8 below it, then
        // up to 3.84 right and 2.4 above.
        check.moveTo(c.x() - 0.45 * r, c.y() + 0.02 * r);
        check.lineTo(c.x() - 0.12 * r, c.y() + 0.35 * r);
        check.lineTo(c.x() + 0.48 * r, c.y() - 0.3 * r);
        painter.drawPath(check);
        break;
    }
    }
}
