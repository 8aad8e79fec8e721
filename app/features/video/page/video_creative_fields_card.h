#pragma once

#include "features/video/product_video_suggestion.h"

#include "platform/controls/outlined_card.h"
#include "platform/scope_follower.h"

#include <QList>

class WrapLayout;
class ModalSelectField;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class VideoBoundTextField;
class VideoCreationPageState;
class VideoSubtitleLineView;

// The creative inputs: five fields with the brief's suggestion chips, the subtitle lines with
// "Restore suggestions" and "Add subtitle", and the voice profile.
class VideoCreativeFieldsCard : public OutlinedCard
{
    Q_OBJECT

public:
    // From this width the subtitle title and its button share a row.
    static constexpr int kHeadingRowWidth = 360;

    explicit VideoCreativeFieldsCard(VideoCreationPageState &state, QWidget *parent = nullptr);

    void refresh();
    VideoBoundTextField *field(int index) const { return m_fields.at(index).field; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Field
    {
        VideoBoundTextField *field = nullptr;
        QWidget *chips = nullptr;
        WrapLayout *chipLayout = nullptr;
        QList<VideoStudio::ProductVideoSuggestion> shown;
    };

    void refreshTexts();
    void refreshChips(Field &field, const QList<VideoStudio::ProductVideoSuggestion> &suggestions);
    void placeHeading();

    VideoCreationPageState &m_state;
    QList<Field> m_fields;
    QLabel *m_subtitleTitle = nullptr;
    QPushButton *m_restore = nullptr;
    QGridLayout *m_heading = nullptr;
    bool m_headingInRow = true;
    QLabel *m_note = nullptr;
    QVBoxLayout *m_lines = nullptr;
    QList<VideoSubtitleLineView *> m_lineViews;
    QPushButton *m_add = nullptr;
    ModalSelectField *m_voice = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
