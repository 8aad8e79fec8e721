/*
 * Draws a flat one-line button from a glyph and an elided text, and tells screen readers whether
 * what it opens is expanded. The setters store their value and ask for a repaint, a new layout or
 * both, depending on what the value affects. sizeHint() and paintEvent() both measure with m_font,
 * so the room asked for matches the text drawn. The first button constructed installs a factory
 * through which Qt gets the accessible object, and that object reads the button's state on each
 * query instead of keeping a copy.
 */
#include "features/dev_agent/view/development_disclosure_button.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// Serves at the left and right edges as well, in the size hints and in painting.
constexpr int kVerticalPadding = 4;

// A push button for screen readers, with the expanded state a plain button does not report.
class DisclosureAccessible : public QAccessibleWidget
{
public:
    explicit DisclosureAccessible(DevelopmentDisclosureButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {}

    QString text(QAccessible::Text t) const override
    {
        // A name set on purpose wins; otherwise the full text is read, even where painting cuts it
        // short.
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::Role role() const override
    {
        return button()->isPlain() ? QAccessible::StaticText : QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // With no value the three flags stay unset, so the button is not announced as something
        // that opens.
        if (const std::optional<bool> expanded = button()->expandedState()) {
            state.expandable = true;
            state.expanded = *expanded;
            state.collapsed = !*expanded;
        }
        return state;
    }

    QStringList actionNames() const override
    {
        // A plain line drops the base class's actions too, not just the press.
        if (button()->isPlain())
            return {};
        return QStringList{QAccessibleActionInterface::pressAction()} +
               QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == QAccessibleActionInterface::pressAction()) {
            // The conditions are checked again because an action can be requested without asking
            // for actionNames() first.
            if (button()->isEnabled() && !button()->isPlain())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    DevelopmentDisclosureButton *button() const
    {
        return static_cast<DevelopmentDisclosureButton *>(widget());
    }
};

QAccessibleInterface *accessibleDisclosure(const QString &className, QObject *object)
{
    // Returning null for other classes lets Qt go on to the next factory.
    if (className == QLatin1String(DevelopmentDisclosureButton::staticMetaObject.className()))
        return new DisclosureAccessible(static_cast<DevelopmentDisclosureButton *>(object));
    return nullptr;
}

} // namespace

DevelopmentDisclosureButton::DevelopmentDisclosureButton(QWidget *parent) : QAbstractButton(parent)
{
    // A static local is initialised once, so the factory is installed once however many buttons
    // are made.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleDisclosure);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint when the pointer enters or leaves, which the underMouse() test in
    // paintEvent() relies on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void DevelopmentDisclosureButton::setGlyph(DevelopmentWorkspaceGlyphs::Glyph glyph,
                                           GlyphPlace place)
{
    // No new layout is needed: either place takes the same width.
    m_glyph = glyph;
    m_place = place;
    update();
}

void DevelopmentDisclosureButton::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void DevelopmentDisclosureButton::setTextFont(const QFont &font)
{
    m_font = font;
    updateGeometry();
    update();
}

void DevelopmentDisclosureButton::setMinimumRowHeight(int height)
{
    m_minimumHeight = height;
    updateGeometry();
}

void DevelopmentDisclosureButton::setExpandedState(std::optional<bool> expanded)
{
    // An unchanged value returns early, so screen readers are not notified for nothing.
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    update();
    if (QAccessible::isActive()) {
        // The flags name which states changed, not their new values; a reader then asks state(),
        // so m_expanded has to be set before this.
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void DevelopmentDisclosureButton::setPlain(bool plain)
{
    m_plain = plain;
    setFocusPolicy(plain ? Qt::NoFocus : Qt::StrongFocus);
    // Mouse events pass to the widget beneath while the line is plain.
    setAttribute(Qt::WA_TransparentForMouseEvents, plain);
    if (plain)
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    update();
}

QSize DevelopmentDisclosureButton::sizeHint() const
{
    const QFontMetrics metrics(m_font);
    // The padding is added to the largest of the three: a minimum of 32 gives 40, and with no
    // minimum and a 16 px font the glyph decides, 18 + 8 = 26.
    const int height =
        std::max({m_minimumHeight, kGlyphSize, metrics.height()}) + 2 * kVerticalPadding;
    // One character's room more, so that rounding never elides a text that fits.
    return {metrics.horizontalAdvance(text()) + metrics.averageCharWidth() + kGap + kGlyphSize +
                2 * kVerticalPadding,
            height};
}

QSize DevelopmentDisclosureButton::minimumSizeHint() const
{
    // A layout may squeeze the button down to its glyph, 18 + 8 = 26 px wide.
    return {kGlyphSize + 2 * kVerticalPadding, sizeHint().height()};
}

//   +---+-------+---+------+---+   before: glyph, gap 6, text; after: text, gap 6, glyph
//   | 4 | glyph | 6 | text | 4 |   the text elided to what is left, both centred vertically
//   +---+-------+---+------+---+
void DevelopmentDisclosureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect inner = rect().adjusted(kVerticalPadding, 0, -kVerticalPadding, 0);
    const QFontMetrics metrics(m_font);
    // At the minimum width of 26 the inner width is 18, and 18 - 24 would be negative, so it is
    // held at 0.
    const int textRoom = std::max(0, inner.width() - kGap - kGlyphSize);
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, textRoom);
    const int textWidth = metrics.horizontalAdvance(shown);
    const int glyphTop = (height() - kGlyphSize) / 2;

    int glyphLeft = inner.left();
    int textLeft = inner.left() + kGlyphSize + kGap;
    if (m_place == GlyphPlace::after) {
        textLeft = inner.left();
        // Follows the text as shown, so the glyph sits next to a short or elided text and not at
        // the right edge.
        glyphLeft = inner.left() + textWidth + kGap;
    }
    // Painted first so that it lies under the glyph and the text.
    if (!m_plain && (isDown() || underMouse() || hasFocus())) {
        QColor layer = m_color;
        layer.setAlphaF(isDown() ? 0.14 : 0.08);
        painter.setPen(hasFocus() ? QPen(m_color, 1) : Qt::NoPen);
        painter.setBrush(layer);
        // The half-pixel inset puts the 1 px focus outline on whole pixels.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    DevelopmentWorkspaceGlyphs::paint(
        painter, QRectF(glyphLeft, glyphTop, kGlyphSize, kGlyphSize), m_color, m_glyph);
    painter.setPen(m_color);
    painter.setFont(m_font);
    painter.drawText(
        QRect(textLeft, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}
