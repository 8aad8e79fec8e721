#pragma once

#include "core/json.h"
#include "platform/controls/outlined_card.h"

class QLabel;
class QPushButton;
class TavviWorkspacePageState;

// The subtitle card of the export stage: the title and its line, the stale notice, the
// transcription button, and with captions the invalid message and "Save SRT subtitles",
// which follow the edits of the caption cards.
class TavviSubtitleCard : public OutlinedCard
{
    Q_OBJECT

public:
    TavviSubtitleCard(TavviWorkspacePageState &state, QWidget *context);

private:
    void follow();

    TavviWorkspacePageState &m_state;
    QLabel *m_invalid = nullptr;
    QPushButton *m_save = nullptr;
};

// The card of the caption at position: its start, end and text fields as a reportable text
// block, the removal of a reported caption, and the invalid message of the whole list.
class TavviCaptionCard : public OutlinedCard
{
    Q_OBJECT

public:
    TavviCaptionCard(TavviWorkspacePageState &state, int position, QWidget *context);

    // A time as its field starts from it: the number's JSON text, empty for none.
    static QString timeText(const Json &value);

private:
    TavviWorkspacePageState &m_state;
    QLabel *m_invalid = nullptr;
};
