#pragma once

class QWidget;

// The action buttons of the story stages sit at the start of their line at their natural
// width: the returned row holds button, then a stretch.
QWidget *studioStoryAction(QWidget *button);
