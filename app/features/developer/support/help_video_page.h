#pragma once

#include "features/developer/support/help_guide.h"
#include "features/developer/support/support_navigation.h"

#include <QPointer>

#include <QWidget>
#include <memory>
#include <optional>

class HelpVideoFrame;
class HelpVideoPageState;
class HelpVideoPlayer;
class OutlinedCard;
class QBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
class QVBoxLayout;
class ScopeFollower;

// One how-to video: the recorded variants to choose from, the player with its controls and
// English captions, and the chapters beside it (below it when narrow). Its texts follow the
// language the help centre chose. The video pauses when a page is pushed above it.
class HelpVideoPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSideBySideWidth = 800;

    // support.service and support.session outlive the page; support.copy is made again for
    // languageCode.
    HelpVideoPage(SupportContext support,
                  HelpGuide guide,
                  QString languageCode,
                  QWidget *parent = nullptr);
    ~HelpVideoPage() override;

    HelpVideoPageState &state() const { return *m_state; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Mode { none, loading, error, ready };

    void followNavigator();
    void arrangeStage();
    void showPlayer();
    void buildPlayerArea(Mode mode, HelpVideoPlayer *player);
    void detachVideoView();
    void showPlayerValues(HelpVideoPlayer &player);
    void showChapters();
    void scrub(int position);

    SupportCopy m_copy;
    HelpVideoPageState *m_state = nullptr;
    QWidget *m_stage = nullptr;
    QBoxLayout *m_stageLayout = nullptr;
    QWidget *m_playerArea = nullptr;
    QVBoxLayout *m_playerColumn = nullptr;
    OutlinedCard *m_chapterCard = nullptr;
    QList<QPushButton *> m_chapterButtons;
    // The recording whose chapters are shown; none before the first.
    std::optional<QString> m_chaptersFor;
    Mode m_mode = Mode::none;
    QPointer<HelpVideoPlayer> m_shownPlayer;
    QPointer<QWidget> m_shownView;
    HelpVideoFrame *m_frame = nullptr;
    QLabel *m_caption = nullptr;
    QToolButton *m_playButton = nullptr;
    QLabel *m_time = nullptr;
    QSlider *m_progress = nullptr;
    // While the page moves the bar to the player's position, which is no seek.
    bool m_showingPosition = false;
    QPointer<QObject> m_navigator;
    std::unique_ptr<ScopeFollower> m_scopes;
};
