/*
 * Builds a section's fixed frame once, a heading row above an empty column that callers fill
 * through column(), and paints the card behind it. Nothing here updates later: the title is set at
 * construction and a new title needs a new section.
 */
#include "features/studio/studio_workflow_section.h"

#include "features/reporting/content_report_button.h"
#include "features/studio/studio_story_workflow_panel_state.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/outlined_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StudioWorkflowSection::StudioWorkflowSection(StudioStoryWorkflowPanelState &state,
                                             const QString &title,
                                             QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 16);
    outer->setSpacing(12);
    auto *heading = new QHBoxLayout;
    auto *label = new QLabel(title, this);
    label->setWordWrap(true);
    label->setFont(ThemeScope::of(this).textTheme.titleLarge.font());
    // The stretch gives the title all the spare width, which keeps the report button at its own
    // size.
    heading->addWidget(label, 1);
    // The callback keeps this plain pointer and its own copy of the title, so the state has to
    // outlive the button.
    StudioStoryWorkflowPanelState *owner = &state;
    auto *report =
        new ContentReportButton([owner, title] { return owner->reportTarget(title); }, {}, this);
    heading->addWidget(report);
    outer->addLayout(heading);
    m_column = new QVBoxLayout;
    m_column->setSpacing(12);
    outer->addLayout(m_column);
}

void StudioWorkflowSection::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    OutlinedCard::paintCard(painter, this, rect());
}
