#include "features/studio/desktop/studio_desktop_story_layout.h"

#include <QHBoxLayout>
#include <QWidget>

QWidget *studioStoryAction(QWidget *button)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(button);
    line->addStretch(1);
    return row;
}
