/*
 * Builds and paints one clickable row for a project or a canvas. The constructor lays out the
 * child widgets once, while refreshTexts() and refreshStyle() fill in what depends on language and
 * theme, both there and whenever the scope follower calls them. The full title is kept apart from
 * the shown one, which is cut to the label's width on resize. paintEvent() draws the card, the
 * hover or press tint and the focus ring; icon and texts are child labels above it.
 */
#include "features/studio/studio_creation_card.h"

#include "features/studio/studio_glyphs.h"
#include "features/studio/texts/studio_texts.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/outlined_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kIconBox = 40;

// The item's icon on a rounded square of the primary container.
QPixmap creationIcon(const VantleColorScheme &scheme, char32_t glyph)
{
    // The pixmap holds 80 x 80 pixels for a 40 x 40 box, so it stays sharp on high-density
    // screens. Once the ratio is set, the painter works in the 40 x 40 coordinates.
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(kIconBox, kIconBox) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Box and ink each fall back to the primary colours on their own when the scheme lacks the
    // container colour.
    const QColor box = scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
    const QColor ink =
        scheme.onPrimaryContainer.isValid() ? scheme.onPrimaryContainer : scheme.onPrimary;
    painter.setPen(Qt::NoPen);
    painter.setBrush(box);
    painter.drawRoundedRect(QRectF(0, 0, kIconBox, kIconBox), 12, 12);
    LucideGlyphs::paint(painter, glyph, QRectF(0, 0, kIconBox, kIconBox), 20, ink);
    return pixmap;
}

} // namespace

StudioCreationCard::StudioCreationCard(StudioCreationListItem item,
                                       QString subtitle,
                                       std::function<void()> onDelete,
                                       QWidget *parent)
    : QAbstractButton(parent), m_item(std::move(item))
{
    setObjectName(keyOf(m_item));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The item must hold a project or a canvas: without a project, the canvas is read unchecked.
    // The project wins if both are set.
    const QString title = m_item.project ? m_item.project->title : m_item.canvas->title;
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(kIconBox, kIconBox);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setToolTip(title);
    // The label's own text may be shortened, so resizeEvent() needs the whole title from here to
    // lengthen it again when the card grows.
    m_title->setProperty("fullText", title);
    // Without this, the label's minimum size would follow its text and a long title would stop the
    // card from narrowing.
    m_title->setMinimumWidth(1);
    m_subtitle = new QLabel(subtitle, this);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setProperty("tone", u"muted"_s);
    m_subtitle->setMinimumWidth(1);
    // Presses on the labels go to the card, so the whole row acts as one button. The delete button
    // is left out and takes its own clicks.
    for (QLabel *label : {m_icon, m_title, m_subtitle})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(12);
    row->addWidget(m_icon);
    row->addLayout(texts, 1);
    // An empty function means no delete button; m_delete then stays null, which both refresh
    // methods check.
    if (onDelete) {
        m_delete = new QToolButton(this);
        m_delete->setObjectName(
            (m_item.project ? u"studio-delete-project-"_s : u"studio-delete-canvas-"_s) +
            m_item.id());
        m_delete->setAutoRaise(true);
        m_delete->setIconSize(QSize(20, 20));
        m_delete->setFixedSize(40, 40);
        connect(m_delete, &QToolButton::clicked, this, std::move(onDelete));
        row->addWidget(m_delete);
    }
    // These run last because they fill in widgets created above.
    refreshTexts();
    refreshStyle();
}

QString StudioCreationCard::keyOf(const StudioCreationListItem &item)
{
    return (item.project ? u"studio-project-"_s : u"studio-canvas-"_s) + item.id();
}

QString StudioCreationCard::subtitle() const
{
    return m_subtitle->text();
}

void StudioCreationCard::refreshTexts()
{
    if (!m_delete)
        return;
    const StudioTexts texts = StudioTexts::of(this);
    const QString tip = m_item.project ? texts.deleteProjectTitle() : texts.deleteCanvasTitle();
    m_delete->setToolTip(tip);
    m_delete->setAccessibleName(tip);
}

void StudioCreationCard::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    // The theme's colours are baked into the pixmap, so it has to be drawn anew on each style
    // refresh.
    m_icon->setPixmap(
        creationIcon(theme.scheme, m_item.project ? StudioGlyphs::kStory : StudioGlyphs::kCanvas));
    m_title->setFont(theme.textTheme.titleMedium.font());
    if (m_delete)
        m_delete->setIcon(
            LucideGlyphs::icon(LucideGlyphs::kTrash, 20, theme.scheme.onSurfaceVariant));
    update();
}

void StudioCreationCard::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // One line, cut with an ellipsis.
    const QString full = m_title->property("fullText").toString();
    m_title->setText(QFontMetrics(m_title->font())
                         .elidedText(full, Qt::ElideRight, std::max(0, m_title->width())));
}

void StudioCreationCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    OutlinedCard::paintCard(painter, this, rect());
    if (isDown() || underMouse()) {
        QColor veil = ThemeScope::of(this).scheme.onSurface;
        // A press tints at 8 percent and hovering at 4; a pressed card is usually hovered too, so
        // the press is tested first.
        veil.setAlphaF(isDown() ? 0.08f : 0.04f);
        painter.fillRect(rect().adjusted(1, 1, -1, -1), veil);
    }
    if (hasFocus()) {
        QPen pen(ThemeScope::of(this).scheme.primary);
        pen.setWidth(2);
        painter.setPen(pen);
        // The 2 px pen straddles the outline, so the inset keeps it inside. On a 100 px wide card
        // the outline runs from x 1 to 98 and the stroke covers 0 to 99.
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}
