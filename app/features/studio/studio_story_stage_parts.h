#pragma once

#include <QString>

class OutlinedCard;
class QLabel;
class QWidget;

namespace StudioStoryWorkspaceKeys {

// "studio-story-divider-" and the name.
QString divider(const QString &name);

} // namespace StudioStoryWorkspaceKeys

// The small views the story stages share. Their texts and fonts are the caller's to set (and
// to set again when the language or the theme changes) through the labels handed back.

// A horizontal rule with 16 of space above and below, named by StudioStoryWorkspaceKeys.
QWidget *studioStoryDivider(const QString &name);

struct StudioStoryStageHeader
{
    QWidget *view = nullptr;
    QLabel *step = nullptr;
    QLabel *title = nullptr;
    QLabel *description = nullptr;
};
// A step label, a title in a large headline style and a description.
StudioStoryStageHeader studioStoryStageHeader(const QString &name);

struct StudioStoryStatusCard
{
    OutlinedCard *view = nullptr;
    QLabel *title = nullptr;
    QLabel *subtitle = nullptr;
};
// An outlined card with a progress ring beside a title and a subtitle.
StudioStoryStatusCard studioStoryStatusCard(const QString &name);

struct StudioStoryEmptyCard
{
    OutlinedCard *view = nullptr;
    QLabel *icon = nullptr;
    QLabel *message = nullptr;
};
// An outlined card with an icon above a centred message.
StudioStoryEmptyCard studioStoryEmptyCard(const QString &name);
// Paints the empty card's icon and fonts from the theme around it.
void refreshStudioStoryEmptyCard(const StudioStoryEmptyCard &card);
