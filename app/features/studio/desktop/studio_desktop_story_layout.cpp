/*
 * Provides a row wrapper for buttons and a two-panel input that is stacked when narrow and side by
 * side when wide. The panels are filled once in the constructor; from then on each resize passes
 * the new width to arrange(), which sets the settings panel's width limits and the layout's
 * direction.
 */
#include "features/studio/desktop/studio_desktop_story_layout.h"

#include "platform/controls/outlined_card.h"

#include <QBoxLayout>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

// The row has no parent yet, so the caller has to place it in a layout or own it; the button
// becomes its child.
QWidget *studioStoryAction(QWidget *button)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(button);
    line->addStretch(1);
    return row;
}

namespace {

OutlinedCard *panel(const QString &name, const QList<QWidget *> &widgets, QWidget *parent)
{
    auto *card = new OutlinedCard(name, StudioDesktopStoryInput::kPadding, 12, parent);
    for (QWidget *widget : widgets)
        card->column()->addWidget(widget);
    return card;
}

} // namespace

StudioDesktopStoryInput::StudioDesktopStoryInput(const QList<QWidget *> &primary,
                                                 const QList<QWidget *> &settings,
                                                 QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"studio-story-input"_s);
    m_primary = panel(u"studio-story-input-primary"_s, primary, this);
    m_settings = panel(u"studio-story-input-settings"_s, settings, this);
    // Keeps the primary widgets at the top when the panel is taller than they need, as beside a
    // longer settings panel.
    m_primary->column()->addStretch(1);
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kGap);
    m_layout->addWidget(m_primary, 1);
    m_layout->addWidget(m_settings);
    // No real width is known yet, so the panels start stacked until the first resize event.
    arrange(0);
}

int StudioDesktopStoryInput::settingsWidth(int availableWidth)
{
    // A width of 660 gives 277 after truncation, 600 gives 252 raised to 260, and 1000 gives 420
    // held to 340.
    return std::clamp(
        int(availableWidth * kSettingsFraction), kMinSettingsWidth, kMaxSettingsWidth);
}

QWidget *StudioDesktopStoryInput::primaryPanel() const
{
    return m_primary;
}

QWidget *StudioDesktopStoryInput::settingsPanel() const
{
    return m_settings;
}

void StudioDesktopStoryInput::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void StudioDesktopStoryInput::arrange(int width)
{
    const bool wide = width >= kWideWidth;
    if (wide) {
        m_settings->setFixedWidth(settingsWidth(width));
    } else {
        // setFixedWidth() sets both the minimum and the maximum, so both are released here;
        // otherwise the stacked panel would keep its side-by-side width.
        m_settings->setMinimumWidth(0);
        m_settings->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_wide = wide;
    const QBoxLayout::Direction direction =
        wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_layout->direction() != direction)
        m_layout->setDirection(direction);
}
