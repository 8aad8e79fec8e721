#pragma once

#include <QWidget>

class QPushButton;
class TavviWorkspacePageState;

// The speech section of the export selection: an expandable section holding the speech model,
// the voice id for a model that needs one, the text to speak, "Generate speech", the choice of
// the final audio track and, with a track chosen, its preview, the mix switch and the note.
// The section is rebuilt with its card; the generate button follows the typed text.
class TavviSpeechPanel : public QWidget
{
    Q_OBJECT

public:
    TavviSpeechPanel(TavviWorkspacePageState &state, QWidget *context, QWidget *parent = nullptr);

private:
    void addSettings(QWidget *context);

    TavviWorkspacePageState &m_state;
    QPushButton *m_generate = nullptr;
};
