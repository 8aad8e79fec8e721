#pragma once

#include <QWidget>

class QCheckBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class VideoCreationPageState;

// One subtitle line of the video page in an outlined box: its field and remove button, the
// switch of its advertising overlay with "Edit style", and the overlay's text when shown.
// Below 360 px the switch and the button stack.
class VideoSubtitleLineView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kNarrowWidth = 360;

    VideoSubtitleLineView(VideoCreationPageState &state, int index, QWidget *parent = nullptr);

    void setEditingEnabled(bool enabled);
    // Reads the line, its overlay and the texts again.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshTexts();
    void placeOverlayControls();

    VideoCreationPageState &m_state;
    int m_index = 0;
    bool m_enabled = true;
    bool m_narrow = false;
    QPlainTextEdit *m_field = nullptr;
    QLabel *m_fieldLabel = nullptr;
    QToolButton *m_remove = nullptr;
    QCheckBox *m_overlaySwitch = nullptr;
    QPushButton *m_editStyle = nullptr;
    QLabel *m_overlayText = nullptr;
    QGridLayout *m_overlayRow = nullptr;
};
