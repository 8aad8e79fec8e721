/*
 * Measures, paints and activates one suggestion: an optional icon, a title and an optional detail.
 * layOut breaks the text for both heightForWidth and paintEvent, so the height a row asks for
 * matches what it draws. Mouse clicks and a screen reader's press action both end in activate(),
 * which runs the owner's callback. Changes of content and highlight ask for a repaint and are
 * announced to assistive technology.
 */
#include "features/dev_agent/view/development_suggestion_row.h"

#include "core/theme/theme_scope.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPaddingX = 12;
constexpr int kPaddingY = 6;
constexpr int kIconGap = 12;
constexpr int kLineGap = 2;

// A list item that a screen reader can press; selected while it is the highlighted row.
class AccessibleSuggestionRow : public QAccessibleWidget
{
public:
    explicit AccessibleSuggestionRow(DevelopmentSuggestionRow *row)
        : QAccessibleWidget(row, QAccessible::ListItem)
    {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return row()->fullText();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = row()->isHighlighted();
        // The row takes no focus, so it is reported as selectable only.
        state.focusable = false;
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &action) override
    {
        if (action == pressAction())
            row()->activate();
    }

private:
    DevelopmentSuggestionRow *row() const
    {
        return static_cast<DevelopmentSuggestionRow *>(widget());
    }
};

QAccessibleInterface *accessibleRow(const QString &key, QObject *object)
{
    // The class name is checked before the cast, which relies on the object being a row.
    if (key == "DevelopmentSuggestionRow"_L1 && object && object->isWidgetType())
        return new AccessibleSuggestionRow(static_cast<DevelopmentSuggestionRow *>(object));
    return nullptr;
}

void installAccessibleFactory()
{
    // Registers the factory once per process, however many rows are created.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleRow);
        return true;
    }();
    Q_UNUSED(installed);
}

struct LaidOutText
{
    QList<QString> lines;
    int height = 0;
};

// text broken into at most kMaxLines lines of width, the last one cut with an ellipsis when
// more would follow. Paths have no spaces, so lines also break inside words.
LaidOutText layOut(const QString &text, const QFont &font, int width)
{
    LaidOutText result;
    // Without text or room there are no lines and the height is 0, so callers need no check for a
    // negative width.
    if (text.isEmpty() || width <= 0)
        return result;
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int index = 0; index < DevelopmentSuggestionRow::kMaxLines; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const bool last = index == DevelopmentSuggestionRow::kMaxLines - 1;
        // One past the line's last character. On the last permitted line, a value short of the
        // text's size means something is left over. The whole remainder is then elided, since the
        // line alone would fit and get no ellipsis.
        const int end = line.textStart() + line.textLength();
        if (last && end < text.size())
            result.lines.append(
                metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
        else
            result.lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // Uses the font's line height, the same step paintEvent moves down by, and not the heights of
    // the layout's own lines.
    result.height = int(result.lines.size()) * metrics.height();
    return result;
}

QFont titleFont(const QWidget *widget)
{
    return ThemeScope::of(widget).textTheme.bodyMedium.font();
}

QFont detailFont(const QWidget *widget)
{
    return ThemeScope::of(widget).textTheme.bodySmall.font();
}

} // namespace

DevelopmentSuggestionRow::DevelopmentSuggestionRow(QWidget *parent) : QWidget(parent)
{
    installAccessibleFactory();
    setObjectName(u"ai-development-suggestion-row"_s);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Makes layouts ask heightForWidth, so a row grows when a narrower width wraps its text.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DevelopmentSuggestionRow::setContent(const Content &content)
{
    m_content = content;
    setToolTip(fullText());
    // New text may wrap to a different number of lines, so the layout has to ask for the height
    // again, not just repaint.
    updateGeometry();
    update();
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void DevelopmentSuggestionRow::setHighlighted(bool highlighted)
{
    // The panel sets the highlight on every row at each rebuild; returning here keeps unchanged
    // rows from sending events to screen readers.
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
    QAccessible::State changed;
    // In a state change event the flag marks which state changed, not its new value, so it is set
    // when the highlight goes away too.
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    if (highlighted) {
        QAccessibleEvent selection(this, QAccessible::Selection);
        QAccessible::updateAccessibility(&selection);
    }
}

void DevelopmentSuggestionRow::activate()
{
    // The callback may rebuild the panel that holds this row.
    if (const std::function<void()> activated = m_onActivated)
        activated();
}

// Serves as both the tooltip and the accessible name, so text cut off in the painted row can still
// be read in full.
QString DevelopmentSuggestionRow::fullText() const
{
    return m_content.detail.isEmpty() ? m_content.title
                                      : m_content.title + u'\n' + m_content.detail;
}

int DevelopmentSuggestionRow::textLeft() const
{
    // Without an icon the text starts at 12; with one it starts at 12 + kIconSize + 12.
    return kPaddingX + (m_content.icon.isNull() ? 0 : kIconSize + kIconGap);
}

int DevelopmentSuggestionRow::heightForWidth(int width) const
{
    // Must stay the same sum as in paintEvent, or the text would wrap differently from what was
    // measured.
    const int textWidth = width - textLeft() - kPaddingX;
    int height = layOut(m_content.title, titleFont(this), textWidth).height;
    if (!m_content.detail.isEmpty())
        height += kLineGap + layOut(m_content.detail, detailFont(this), textWidth).height;
    // A title of 20 and a detail of 16 give 20 + 2 + 16, plus 6 above and below, which is 50.
    // Shorter results are raised to kMinHeight.
    return std::max(kMinHeight, height + 2 * kPaddingY);
}

QSize DevelopmentSuggestionRow::sizeHint() const
{
    // Widths below 240 count as 240, so that a very narrow row does not ask for the height of
    // heavily wrapped text.
    const int width = std::max(this->width(), 240);
    return {width, heightForWidth(width)};
}

QSize DevelopmentSuggestionRow::minimumSizeHint() const
{
    return {textLeft() + kPaddingX, kMinHeight};
}

// +- padding ------------------------------------+
// | icon  gap  title (two lines at most)         |
// |            detail (two lines at most)        |
// +----------------------------------------------+
void DevelopmentSuggestionRow::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The highlight's fill takes precedence over the hover fill when both apply.
    if (m_highlighted || underMouse()) {
        QColor fill =
            m_highlighted ? theme.scheme.secondaryContainer : theme.scheme.surfaceContainerHighest;
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 8, 8);
    }
    const int textWidth = width() - textLeft() - kPaddingX;
    const LaidOutText title = layOut(m_content.title, titleFont(this), textWidth);
    const LaidOutText detail = layOut(m_content.detail, detailFont(this), textWidth);
    // The title and detail are centred as one block. With heights of 20 and 16 the block is 38, so
    // in a row 60 high the text starts at 11.
    const int block = title.height + (detail.lines.isEmpty() ? 0 : kLineGap + detail.height);
    int y = (height() - block) / 2;
    if (!m_content.icon.isNull()) {
        const int iconTop = (height() - kIconSize) / 2;
        m_content.icon.paint(&p, QRect(kPaddingX, iconTop, kIconSize, kIconSize));
    }
    const QColor ink = m_highlighted ? theme.scheme.onSecondaryContainer : theme.scheme.onSurface;
    // y is captured by reference, so each call moves it down and the detail continues where the
    // title ended.
    const auto drawLines =
        [&p, &y, this, textWidth](const LaidOutText &text, const QFont &font, const QColor &color) {
            p.setFont(font);
            p.setPen(color);
            const QFontMetrics metrics(font);
            for (const QString &line : text.lines) {
                p.drawText(QRect(textLeft(), y, textWidth, metrics.height()),
                           Qt::AlignLeft | Qt::AlignVCenter,
                           line);
                y += metrics.height();
            }
        };
    drawLines(title, titleFont(this), ink);
    if (!detail.lines.isEmpty()) {
        y += kLineGap;
        drawLines(detail, detailFont(this), theme.scheme.onSurfaceVariant);
    }
}

void DevelopmentSuggestionRow::mousePressEvent(QMouseEvent *event)
{
    // Taken here so the press goes no further (a parent could take the focus).
    event->accept();
    // Pressing another button clears the flag, so a later release cannot count as a click.
    m_pressed = event->button() == Qt::LeftButton;
}

void DevelopmentSuggestionRow::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A click needs the left button pressed and released within the row; dragging off before
    // letting go cancels it.
    const bool clicked = m_pressed && event->button() == Qt::LeftButton &&
                         rect().contains(event->position().toPoint());
    // Reset before activate(), whose callback may rebuild the panel, so that no member is touched
    // after it.
    m_pressed = false;
    if (clicked)
        activate();
}

void DevelopmentSuggestionRow::refreshStyle()
{
    // The theme supplies the fonts as well as the colours, so a change can alter the row's height.
    updateGeometry();
    update();
}
