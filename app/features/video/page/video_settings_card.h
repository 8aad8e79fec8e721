#pragma once

#include "platform/controls/outlined_card.h"
#include "platform/scope_follower.h"

#include <QList>
#include <QStringList>

class ModalSelectField;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SegmentedSelector;
class VideoCardHeader;
class VideoCreationPageState;
class VideoParameterField;

// What a generation runs with: the video model (compact only), the keyframe model, the
// duration (segments on the compact layout, chips on the desktop), the audio option of a
// template run and the advanced parameters.
class VideoSettingsCard : public OutlinedCard
{
    Q_OBJECT

public:
    explicit VideoSettingsCard(VideoCreationPageState &state, QWidget *parent = nullptr);

    // With the model field and duration segments (compact), or without the field and with
    // duration chips (desktop).
    void setShowVideoModel(bool show);
    bool showsVideoModel() const { return m_showVideoModel; }

    // The video model field, for the card and the desktop footer.
    static ModalSelectField *createModelField(VideoCreationPageState &state, QWidget *parent);
    static void refreshModelField(ModalSelectField *field, VideoCreationPageState &state);

    void refresh();
    ModalSelectField *modelField() const { return m_model; }
    ModalSelectField *frameModelField() const { return m_frameModel; }
    SegmentedSelector *durationSegments() const { return m_segments; }
    QList<QPushButton *> durationChips() const { return m_chips; }
    QToolButton *advancedToggle() const { return m_advancedToggle; }
    const QList<VideoParameterField *> &parameterFields() const { return m_parameters; }

private:
    void refreshTexts();
    void refreshDuration();
    void refreshParameters();

    VideoCreationPageState &m_state;
    bool m_showVideoModel = true;
    VideoCardHeader *m_header = nullptr;
    ModalSelectField *m_model = nullptr;
    ModalSelectField *m_frameModel = nullptr;
    QLabel *m_durationLabel = nullptr;
    SegmentedSelector *m_segments = nullptr;
    QWidget *m_chipBox = nullptr;
    QList<QPushButton *> m_chips;
    QList<int> m_shownChoices;
    ModalSelectField *m_audio = nullptr;
    QLabel *m_audioNote = nullptr;
    QToolButton *m_advancedToggle = nullptr;
    QWidget *m_advanced = nullptr;
    QVBoxLayout *m_advancedColumn = nullptr;
    QStringList m_parameterKeys;
    QList<VideoParameterField *> m_parameters;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
