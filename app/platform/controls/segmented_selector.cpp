/*
 * Builds a row of joined push buttons from a list of segments and keeps the checked one in step
 * with a selected key. A user's toggle goes out as chosen() and leaves that key alone until the
 * owner calls setSelected(). Changes to the segments, the key or the enabled state end in
 * showSelection(), which raises m_showing so that its own toggles are not reported as choices.
 * Each button carries its key and its place in the row as dynamic properties: one finds the button
 * again, the other picks its rounded corners in the style sheet.
 */
#include "platform/controls/segmented_selector.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kSegmentPaddingV = 2;

// Falls back to the plain surface colour when the scheme leaves the container colour unset,
// because an invalid QColor would reach the style sheet as black.
QColor segmentFill(const VantleColorScheme &scheme)
{
    return scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest
                                                    : scheme.surface;
}

} // namespace

SegmentedSelector::SegmentedSelector(QString segmentNamePrefix, QWidget *parent)
    : QWidget(parent), m_prefix(std::move(segmentNamePrefix))
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    applyTheme();
}

void SegmentedSelector::setSegments(const QList<Segment> &segments)
{
    if (segments == m_segments)
        return;
    m_segments = segments;
    // A rebuild can start inside a button's own toggled signal, through chosen() and the owner, so
    // old buttons are hidden at once but deleted only after control returns to the event loop.
    // Taking them out of the group first keeps button() and showSelection() from finding them.
    for (QAbstractButton *button : m_group->buttons()) {
        m_group->removeButton(button);
        button->hide();
        button->deleteLater();
    }
    for (qsizetype index = 0; index < m_segments.size(); ++index) {
        const Segment &segment = m_segments[index];
        auto *button = new QPushButton(segment.label);
        button->setObjectName(m_prefix + segment.key);
        button->setCheckable(true);
        button->setProperty("segmentKey", segment.key);
        if (!segment.accessibleName.isEmpty())
            button->setAccessibleName(segment.accessibleName);
        button->setProperty("segment",
                            m_segments.size() == 1           ? u"only"_s
                            : index == 0                     ? u"first"_s
                            : index == m_segments.size() - 1 ? u"last"_s
                                                             : u"middle"_s);
        // On the checked state, not the click: a screen reader's toggle action chooses just
        // as a click or the keyboard does.
        const QString key = segment.key;
        // The key is captured by value because segment refers into m_segments, which the next
        // rebuild replaces.
        connect(button, &QPushButton::toggled, this, [this, key](bool checked) {
            // The button that loses the check emits toggled(false) as well, and showSelection()
            // toggles buttons itself; neither is a choice.
            if (!checked || m_showing)
                return;
            // The button is already checked here while m_selected still holds the old key, so an
            // owner that refuses the choice has to call setSelected() with the old key to move the
            // check back.
            if (m_enabled && key != m_selected)
                Q_EMIT chosen(key);
            else
                showSelection();
        });
        m_group->addButton(button);
        m_layout->addWidget(button, 1);
    }
    showSelection();
    applyTheme();
}

void SegmentedSelector::setSelected(const QString &key)
{
    m_selected = key;
    showSelection();
}

void SegmentedSelector::setChoosingEnabled(bool enabled)
{
    m_enabled = enabled;
    showSelection();
}

QPushButton *SegmentedSelector::button(const QString &key) const
{
    for (QAbstractButton *button : m_group->buttons()) {
        if (button->property("segmentKey").toString() == key)
            return static_cast<QPushButton *>(button);
    }
    return nullptr;
}

void SegmentedSelector::showSelection()
{
    const QScopedValueRollback showing(m_showing, true);
    for (QAbstractButton *button : m_group->buttons()) {
        button->setChecked(button->property("segmentKey").toString() == m_selected);
        button->setEnabled(m_enabled);
    }
}

void SegmentedSelector::applyTheme()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const QString on = theme.scheme.onPrimary.name(QColor::HexArgb);
    const QString selected = theme.scheme.primary.name(QColor::HexArgb);
    const QString off = segmentFill(theme.scheme).name(QColor::HexArgb);
    const QString offText = theme.scheme.onSurface.name(QColor::HexArgb);
    const QString border = theme.scheme.outlineVariant.name(QColor::HexArgb);
    // Each arg() call fills the lowest placeholders left, so their order has to match the
    // numbering. The minimum height leaves out the 1px border and the padding at top and bottom: a
    // control height of 40 would give 40 - 2 - 4 = 34.
    setStyleSheet(
        uR"(QPushButton { background: %1; color: %2; border: 1px solid %5; border-radius: 0;
               min-height: %6px; padding: %7px %8px; }
            QPushButton:checked { background: %3; color: %4; border-color: %3; }
            QPushButton[segment="first"], QPushButton[segment="first"]:checked {
                border-top-left-radius: %9px; border-bottom-left-radius: %9px; }
            QPushButton[segment="last"], QPushButton[segment="last"]:checked {
                border-top-right-radius: %9px; border-bottom-right-radius: %9px; }
            QPushButton[segment="only"], QPushButton[segment="only"]:checked {
                border-radius: %9px; })"_s.arg(off, offText, selected, on, border)
            .arg(kControlHeight - 2 - 2 * kSegmentPaddingV)
            .arg(kSegmentPaddingV)
            .arg(kPaddingS)
            .arg(kRadiusM));
}
