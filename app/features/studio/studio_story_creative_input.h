#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

class CountedTextField;
class ModalSelectField;
class QLabel;
class QLineEdit;
class QPushButton;
class StudioDesktopStoryInput;
class StudioStoryWorkspacePageState;

// The input section of the Script stage: the creative description beside the delivery
// settings and the generate button. Edits go straight into the state; texts the state writes
// (the first story workspace, an upload) come back through syncForm().
class StudioStoryCreativeInput : public QWidget
{
    Q_OBJECT

public:
    explicit StudioStoryCreativeInput(StudioStoryWorkspacePageState &state,
                                      QWidget *parent = nullptr);

    StudioDesktopStoryInput *layoutView() const { return m_layout; }
    CountedTextField *description() const { return m_description; }
    QPushButton *generateButton() const { return m_generate; }

    void syncForm();
    void refresh();

private:
    void refreshTexts();

    StudioStoryWorkspacePageState &m_state;
    StudioDesktopStoryInput *m_layout = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_hint = nullptr;
    CountedTextField *m_description = nullptr;
    ModalSelectField *m_sourceType = nullptr;
    ModalSelectField *m_aspectRatio = nullptr;
    ModalSelectField *m_resolution = nullptr;
    ModalSelectField *m_contentLocale = nullptr;
    QLabel *m_durationLabel = nullptr;
    QLineEdit *m_duration = nullptr;
    QLabel *m_seconds = nullptr;
    QLabel *m_audienceLabel = nullptr;
    QLineEdit *m_audience = nullptr;
    QLabel *m_genreLabel = nullptr;
    QLineEdit *m_genre = nullptr;
    QPushButton *m_generate = nullptr;
    bool m_syncing = false;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
