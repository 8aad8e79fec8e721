/*
 * Builds the small widgets the story stages share and hands back structs of plain pointers to
 * their parts. The structs own nothing: a view has no parent until the caller puts it in a layout,
 * and its labels live and die with it. Labels start without text, and the empty card's icon stays
 * blank until refreshStudioStoryEmptyCard() draws it.
 */
#include "features/studio/studio_story_stage_parts.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/outlined_card.h"
#include "platform/desktop/desktop_divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The tone is a dynamic property and stays unset when none is given. Plain text format shows
// markup characters as typed.
QLabel *plainLabel(const QString &name, QWidget *parent, const QString &tone = {})
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (!tone.isEmpty())
        label->setProperty("tone", tone);
    return label;
}

} // namespace

QString StudioStoryWorkspaceKeys::divider(const QString &name)
{
    return u"studio-story-divider-"_s + name;
}

QWidget *studioStoryDivider(const QString &name)
{
    // The holder carries the margins and the name, so a caller can add the rule to a layout
    // without spacing of its own.
    auto *holder = new QWidget;
    holder->setObjectName(StudioStoryWorkspaceKeys::divider(name));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 16, 0, 16);
    column->addWidget(new DesktopDivider(Qt::Horizontal, holder));
    return holder;
}

// Part names grow from the given one: studio-story-stage-header yields
// studio-story-stage-header-title for its title.
StudioStoryStageHeader studioStoryStageHeader(const QString &name)
{
    StudioStoryStageHeader header;
    header.view = new QWidget;
    header.view->setObjectName(name);
    auto *column = new QVBoxLayout(header.view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    header.step = plainLabel(name + u"-step"_s, header.view, u"muted"_s);
    header.title = plainLabel(name + u"-title"_s, header.view);
    header.description = plainLabel(name + u"-description"_s, header.view, u"muted"_s);
    column->addWidget(header.step);
    column->addWidget(header.title);
    column->addWidget(header.description);
    return header;
}

StudioStoryStatusCard studioStoryStatusCard(const QString &name)
{
    StudioStoryStatusCard card;
    card.view = new OutlinedCard(name, 16, 0);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    auto *ring = new CircularProgressIndicator(card.view);
    ring->setFixedSize(28, 28);
    row->addWidget(ring, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    card.title = plainLabel(name + u"-title"_s, card.view);
    card.subtitle = plainLabel(name + u"-subtitle"_s, card.view, u"muted"_s);
    texts->addWidget(card.title);
    texts->addWidget(card.subtitle);
    // The stretch of 1 gives the texts the width the fixed ring leaves over.
    row->addLayout(texts, 1);
    card.view->column()->addLayout(row);
    return card;
}

StudioStoryEmptyCard studioStoryEmptyCard(const QString &name)
{
    StudioStoryEmptyCard card;
    card.view = new OutlinedCard(name, 24, 10);
    card.icon = new QLabel(card.view);
    card.icon->setAlignment(Qt::AlignCenter);
    card.message = plainLabel(name + u"-text"_s, card.view, u"muted"_s);
    // Centres the lines within the label, which matters once a long message wraps.
    card.message->setAlignment(Qt::AlignCenter);
    card.view->column()->addWidget(card.icon);
    card.view->column()->addWidget(card.message);
    return card;
}

void refreshStudioStoryEmptyCard(const StudioStoryEmptyCard &card)
{
    const VantleAppTheme &theme = ThemeScope::of(card.view);
    // The colour is fixed in the pixmap when it is drawn, so this has to run again after each
    // theme change.
    card.icon->setPixmap(
        LucideGlyphs::icon(LucideGlyphs::kDocument, 28, theme.scheme.onSurfaceVariant)
            .pixmap(28, 28));
}
