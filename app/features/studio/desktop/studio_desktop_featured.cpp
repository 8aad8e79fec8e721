/*
 * Builds a single large button out of labels laid over a painted background. The constructor
 * creates the texts and their layout, and refreshStyle applies the theme's fonts to them. Painting
 * goes from back to front: card fill, picture, gradient, then the shared frame, with the labels,
 * being child widgets, drawn on top of it all.
 */
#include "features/studio/desktop/studio_desktop_featured.h"

#include "features/studio/desktop/studio_desktop_action_hint.h"
#include "features/studio/desktop/studio_desktop_card_frame.h"
#include "features/studio/desktop/studio_module_surface.h"

#include "core/theme/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPadding = 28;
constexpr int kTextWidth = 480;

} // namespace

//  +-28-----------------------------------------------+
//  | title            (gradient)          [picture]   |
//  | 12 description, at most 480 wide                 |
//  | 20 action hint                                   |
//  +--------------------------------------------------+
StudioDesktopFeatured::StudioDesktopFeatured(Content content, QWidget *parent)
    : QAbstractButton(parent), m_content(std::move(content))
{
    setObjectName(m_content.tapKey);
    setAccessibleName(m_content.title);
    setAccessibleDescription(m_content.description);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_picture = QPixmap(u":/assets/studio/short-drama.webp"_s);
    m_title = new QLabel(m_content.title, this);
    m_description = new QLabel(m_content.description, this);
    auto *texts = new QWidget(this);
    // Clicks and hover over the texts pass through to the button, so the whole card acts as one
    // target.
    texts->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->setMaximumWidth(kTextWidth);
    for (QLabel *label : {m_title, m_description}) {
        label->setParent(texts);
        // Plain text keeps any markup in the strings from being interpreted.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    m_hint = new StudioDesktopActionHint(m_content.actionLabel, texts);
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_title);
    column->addSpacing(12);
    column->addWidget(m_description);
    column->addSpacing(20);
    column->addWidget(m_hint);
    auto *frame = new QHBoxLayout(this);
    frame->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    frame->addWidget(texts, 1);
    frame->addStretch(0);
    refreshStyle();
}

QRectF StudioDesktopFeatured::pictureRect(const QSizeF &picture, const QRectF &rect)
{
    if (picture.isEmpty() || rect.isEmpty())
        return {};
    // The larger ratio covers rect on both axes. A 400 by 200 picture in a 600 by 400 rect scales
    // by max(1.5, 2) = 2 to 800 by 400, so it starts at x -200 and its left part falls outside.
    const qreal scale = std::max(rect.width() / picture.width(), rect.height() / picture.height());
    const QSizeF size = picture * scale;
    return {QPointF(rect.right() - size.width(), rect.center().y() - size.height() / 2), size};
}

QColor StudioDesktopFeatured::cardColor() const
{
    return studioModuleSurface(this, kAccent);
}

void StudioDesktopFeatured::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_title->setFont(theme.textTheme.headlineMedium.font());
    m_description->setFont(theme.textTheme.bodyLarge.font());
    // The colours are read from the theme at each paint, so a repaint is enough to renew them.
    update();
}

void StudioDesktopFeatured::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath shape = StudioDesktopCardFrame::shape(this);
    const QColor color = cardColor();
    painter.fillPath(shape, color);
    painter.save();
    // The scaled picture can reach past the card and the gradient fills the full rectangle, so
    // both are clipped to the rounded shape.
    painter.setClipPath(shape);
    const QRectF bounds = rect();
    if (!m_picture.isNull())
        painter.drawPixmap(pictureRect(m_picture.deviceIndependentSize(), bounds),
                           m_picture,
                           QRectF(m_picture.rect()));
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // The opaque end sits where the layout direction starts, which keeps the solid colour under
    // the beginning of the texts.
    QLinearGradient gradient(rightToLeft ? bounds.topRight() : bounds.topLeft(),
                             rightToLeft ? bounds.topLeft() : bounds.topRight());
    QColor middle = color;
    middle.setAlphaF(0.96f);
    QColor end = color;
    end.setAlphaF(ThemeScope::of(this).scheme.isDark() ? 0.72f : 0.6f);
    gradient.setColorAt(0, color);
    // The colour stays nearly solid over the first 70 percent of the width and fades mostly in the
    // rest.
    gradient.setColorAt(0.7, middle);
    gradient.setColorAt(1, end);
    painter.fillRect(bounds, gradient);
    painter.restore();
    // Drawn after the clip is lifted, since the clip would cut off the outer half of the outline.
    StudioDesktopCardFrame::paintOver(painter, this);
}
