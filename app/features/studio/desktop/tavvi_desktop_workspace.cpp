/*
 * Lays out a navigation column beside a content widget and rebuilds the column's rows from the
 * entries, the toggle texts, the width and the collapsed choice. New entries and texts go straight
 * to relist(), while a resize or a changed choice goes through applyWidth(), which relists only
 * when the shown rows would differ. relist() fills m_rows and hands the row keys to the list's
 * model. The list then asks bind() for each row by index, and bind() dresses a NavigationRow and
 * wires its click. m_rows and m_shownCollapsed are what the two share, so they must be up to date
 * before the list is told.
 */
#include "features/studio/desktop/tavvi_desktop_workspace.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/windowed_list_view.h"
#include "platform/desktop/desktop_divider.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStringListModel>

using namespace Qt::StringLiterals;

namespace {

constexpr int kEntryHeight = 36;
constexpr int kHeadingHeight = 28;
constexpr int kDividerHeight = 9;
constexpr int kIconSize = 18;
constexpr int kPadding = 10;
constexpr int kGap = 10;
constexpr int kRadius = 8;
// Reserved: bind() recognises the toggle by this key alone, so an entry given the same key would
// be painted as a toggle too.
const QString kToggleKey = u"tavvi-navigation-toggle"_s;

// One painted row of the column: an entry, a heading, a divider or the toggle. Collapsed, an
// entry shows only its icon, centred, and a heading nothing. The label is also the tooltip and
// the accessible name.
class NavigationRow : public QAbstractButton
{
public:
    explicit NavigationRow(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // Repaints the row when the pointer enters or leaves, which the underMouse() test in
        // paintEvent() depends on.
        setAttribute(Qt::WA_Hover);
    }

    // Dresses the row for one entry. Rows are reused, so every property is set again here and
    // nothing carries over from the entry shown before.
    void present(const TavviDesktopWorkspace::Entry &entry, bool collapsed, bool toggle)
    {
        // The list binds its rows while it lays them out: a geometry update for a size that
        // did not change would ask it to lay them out again, and so on without end.
        const bool resized = entry.kind != m_entry.kind || collapsed != m_collapsed;
        m_entry = entry;
        m_collapsed = collapsed;
        m_toggle = toggle;
        const bool interactive = entry.kind == TavviDesktopWorkspace::Entry::Kind::entry;
        setObjectName(entry.key);
        // "&" is shown, not taken as a mnemonic.
        setText(QString(entry.label).replace(u'&', u"&&"_s));
        setAccessibleName(entry.label);
        setToolTip(interactive ? entry.label : QString());
        setFocusPolicy(interactive ? Qt::TabFocus : Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
        // Headings and dividers stay enabled; only an entry depends on having an open function.
        setEnabled(!interactive || bool(entry.open));
        if (resized)
            updateGeometry();
        // A new selection, badge or count leaves the size alone but still has to be painted.
        update();
    }

    // The width of 100 is only nominal; it is the height that varies by kind. A heading shrinks
    // from 28 to 0 when collapsed, which is why present() compares both the kind and the collapsed
    // state.
    QSize sizeHint() const override
    {
        switch (m_entry.kind) {
        case TavviDesktopWorkspace::Entry::Kind::heading:
            return {100, m_collapsed ? 0 : kHeadingHeight};
        case TavviDesktopWorkspace::Entry::Kind::divider:
            return {100, kDividerHeight};
        default:
            return {100, kEntryHeight};
        }
    }

protected:
    // +----------------------------------------------------+
    // | pad | icon 18 | gap | label ...  | count | pad |   36 high, radius 8
    // +----------------------------------------------------+
    void paintEvent(QPaintEvent *) override
    {
        using Kind = TavviDesktopWorkspace::Entry::Kind;
        const VantleAppTheme &theme = ThemeScope::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect box = rect();
        if (m_entry.kind == Kind::divider) {
            painter.setPen(QPen(theme.scheme.outlineVariant, 1));
            const int y = box.center().y();
            painter.drawLine(QPoint(box.left() + 4, y), QPoint(box.right() - 4, y));
            return;
        }
        if (m_entry.kind == Kind::heading) {
            if (m_collapsed)
                return;
            painter.setFont(theme.textTheme.labelSmall.font());
            painter.setPen(theme.scheme.onSurfaceVariant);
            painter.drawText(box.adjusted(kPadding, 0, -kPadding, 0),
                             Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                             m_entry.label);
            return;
        }
        // Selection wins over hover and focus, and a disabled row does not react to either. With
        // none of them the colour stays invalid and no background is drawn.
        QColor fill;
        if (m_entry.selected)
            fill = theme.scheme.secondaryContainer;
        else if (isEnabled() && (underMouse() || hasFocus()))
            fill = theme.scheme.surfaceContainerHigh;
        if (fill.isValid()) {
            QPainterPath path;
            // The inset leaves a background 31 high in a row 36 high, so neighbouring backgrounds
            // do not touch.
            path.addRoundedRect(QRectF(box).adjusted(0.5, 2.5, -0.5, -2.5), kRadius, kRadius);
            painter.fillPath(path, fill);
        }
        QColor ink = m_entry.selected ? theme.scheme.onSecondaryContainer : theme.scheme.onSurface;
        if (!isEnabled())
            ink.setAlphaF(0.38f);
        // QRect::center() rounds down, hence the added half: a row 36 high puts the icon's top at
        // 17 - 9 + 0.5 = 8.5.
        QRectF icon(0, box.center().y() - kIconSize / 2.0 + 0.5, kIconSize, kIconSize);
        if (m_toggle && !m_collapsed)
            icon.moveRight(box.right() - kPadding);
        else if (m_collapsed)
            icon.moveLeft(box.center().x() - kIconSize / 2.0 + 0.5);
        else
            icon.moveLeft(kPadding);
        if (!m_entry.badge.isEmpty()) {
            painter.setFont(theme.textTheme.labelMedium.font());
            painter.setPen(ink);
            // Widened from 18 to 30 so that a longer number is not squeezed into the icon's
            // square.
            painter.drawText(icon.adjusted(-6, 0, 6, 0), Qt::AlignCenter, m_entry.badge);
        } else if (m_entry.icon) {
            LucideGlyphs::paint(painter, m_entry.icon, icon, kIconSize - 2, ink);
        }
        // The toggle's label is never painted; it reaches the user as tooltip and accessible name.
        if (m_collapsed || m_toggle)
            return;
        // The label starts at 10 + 18 + 10 = 38. In a row 176 wide the text ends at 165; a count
        // 20 wide moves that to 165 - 20 - 10 = 135, leaving 97 for the label before it is elided.
        QRectF text(icon.right() + kGap, box.top(), 0, box.height());
        text.setRight(box.right() - kPadding);
        // Set before anything is measured, since both the count's width and the elision use the
        // painter's current font.
        painter.setFont(theme.textTheme.labelLarge.font());
        if (!m_entry.count.isEmpty()) {
            const int width = painter.fontMetrics().horizontalAdvance(m_entry.count);
            painter.setPen(theme.scheme.onSurfaceVariant);
            painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, m_entry.count);
            text.setRight(text.right() - width - kGap);
        }
        painter.setPen(ink);
        const QString elided =
            painter.fontMetrics().elidedText(m_entry.label, Qt::ElideRight, int(text.width()));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
    }

private:
    // Starts as a plain expanded entry, the state the first present() compares against to decide
    // whether the size changed.
    TavviDesktopWorkspace::Entry m_entry;
    bool m_collapsed = false;
    bool m_toggle = false;
};

} // namespace

TavviDesktopWorkspace::TavviDesktopWorkspace(const ScrollMemory &memory,
                                             QWidget *content,
                                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"tavvi-desktop-workspace"_s);
    m_keys = new QStringListModel(this);
    m_list = new WindowedListView;
    m_list->setObjectName(u"tavvi-project-navigation"_s);
    m_list->setRowMargins(QMargins(6, 8, 6, 8));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setRowDelegate(
        {.create = [](QWidget *parent) -> QWidget * { return new NavigationRow(parent); },
         .bind = [this](QWidget *row, int index) { bind(row, index); },
         .estimate =
             [](int, int) {
                 // One estimate for all kinds, although sizeHint() gives headings and dividers
                 // other heights.
                 return kEntryHeight;
             }});
    // Rows are identified by their key; value() gives an empty string for a row out of range
    // instead of failing.
    m_list->setModel(m_keys, [this](int row) { return m_keys->stringList().value(row); });
    if (memory)
        memory(m_list, u"tavvi-project-navigation"_s);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list);
    layout->addWidget(new DesktopDivider(Qt::Vertical));
    layout->addWidget(content, 1);
    // Makes the first list whatever the width is, because m_listed is still false.
    applyWidth();
}

TavviDesktopWorkspace::~TavviDesktopWorkspace() = default;

void TavviDesktopWorkspace::setEntries(QList<Entry> entries)
{
    m_entries = std::move(entries);
    relist();
}

void TavviDesktopWorkspace::setToggleTexts(const QString &collapse, const QString &expand)
{
    m_collapseText = collapse;
    m_expandText = expand;
    relist();
}

// Keeps the choice even below 680, where it changes nothing on screen until the shell is widened.
void TavviDesktopWorkspace::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    applyWidth();
}

// Width comes first: at 679 the column is collapsed whatever was chosen, at 680 the choice
// decides.
bool TavviDesktopWorkspace::shownCollapsed() const
{
    return width() < kCollapseBelow || m_collapsed;
}

bool TavviDesktopWorkspace::toggleShown() const
{
    return width() >= kCollapseBelow;
}

int TavviDesktopWorkspace::navigationWidth() const
{
    return m_list->width();
}

void TavviDesktopWorkspace::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

// Sets the column's width and relists only if needed, so an ordinary resize leaves the rows alone.
// The toggle is checked apart from the collapsed state: with collapsed chosen, going from 600 to
// 700 wide stays collapsed, yet the toggle has to appear.
void TavviDesktopWorkspace::applyWidth()
{
    const bool collapsed = shownCollapsed();
    m_list->setFixedWidth(collapsed ? kCollapsedWidth : kExpandedWidth);
    const bool toggled = !m_rows.isEmpty() && m_rows.constFirst().key == kToggleKey;
    if (!m_listed || collapsed != m_shownCollapsed || toggled != toggleShown())
        relist();
}

void TavviDesktopWorkspace::relist()
{
    m_listed = true;
    // Stored before the rows are bound, since bind() passes it on and applyWidth() compares
    // against it.
    m_shownCollapsed = shownCollapsed();
    QList<Entry> rows;
    if (toggleShown()) {
        Entry toggle;
        toggle.key = kToggleKey;
        toggle.label = m_shownCollapsed ? m_expandText : m_collapseText;
        toggle.icon = m_shownCollapsed ? LucideGlyphs::kNext : LucideGlyphs::kPrevious;
        // Flips the choice, not the shown state. The two agree whenever the toggle is shown,
        // because it needs a width of at least 680.
        toggle.open = [this] {
            setCollapsed(!m_collapsed);
        };
        rows.append(toggle);
    }
    rows.append(m_entries);
    // Replaced before the model changes: its reset can make the list bind at once, and bind()
    // reads m_rows by index.
    m_rows = std::move(rows);
    QStringList keys;
    for (const Entry &row : std::as_const(m_rows))
        keys.append(row.key);
    // Unchanged keys skip the model reset, for example when only the selection moved. The model
    // then signals nothing, so the calls below bring the rows up to date.
    if (keys != m_keys->stringList())
        m_keys->setStringList(keys);
    // Heights can change under the same keys, as a heading's does on collapsing.
    m_list->invalidateLayouts();
    m_list->rebindVisible();
}

// Called by the list for each row it shows. The cast relies on the row delegate creating nothing
// but NavigationRow, and an index outside m_rows is ignored.
void TavviDesktopWorkspace::bind(QWidget *row, int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    auto *button = static_cast<NavigationRow *>(row);
    const Entry &entry = m_rows.at(index);
    button->present(entry, m_shownCollapsed, entry.key == kToggleKey);
    // Drops the connection of the previous binding; otherwise a reused row would run its handler
    // once for each time it was bound.
    button->disconnect(this);
    const QString key = entry.key;
    connect(button, &QAbstractButton::clicked, this, [this, key] {
        // Looked up again: the rows may have been rebuilt since this one was bound.
        for (const Entry &candidate : std::as_const(m_rows)) {
            if (candidate.key == key && candidate.open) {
                // Copied because open() may relist, as the toggle's does, which replaces m_rows
                // and would destroy the function while it runs. The return after it matters too,
                // as the loop must not go on over replaced rows.
                const std::function<void()> open = candidate.open;
                open();
                return;
            }
        }
    });
}
