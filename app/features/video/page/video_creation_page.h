#pragma once

#include "features/video/page/video_creation_page_state.h"

#include "platform/scope_follower.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class PageAppBar;
class PullToRefresh;
class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class VideoBriefCard;
class VideoHistorySheet;
class VideoCreativeFieldsCard;
class VideoEffectTemplatesPanel;
class VideoKeyframeCard;
class VideoResultCard;
class VideoMessageCard;
class VideoPanelResizeHandle;
class VideoProductImageCard;
class VideoSettingsCard;
struct VideoPlaybackInputs;
class ModalSelectField;

// The product-video studio: sign-in while nobody is signed in, a spinner during the first
// load, then the workspace, from 860 px a settings panel beside the current video and below
// that one column of at most 840 px under pull to refresh. A view over its
// VideoCreationPageState, which it makes from its inputs and disposes when it goes. The cards
// are made once and move between the two layouts.
class VideoCreationPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCompactMaxWidth = 840;

    explicit VideoCreationPage(VideoCreationPageState::Inputs inputs, QWidget *parent = nullptr);
    ~VideoCreationPage() override;

    // Whether a body that wide gets the desktop layout; widths are compared as they are.
    static bool usesDesktopLayout(double bodyWidth)
    {
        return bodyWidth >= VideoCreationPageState::kDesktopMinWidth;
    }

    VideoCreationPageState &state() const { return *m_state; }
    bool showsDesktopLayout() const { return m_desktopShown; }
    QWidget *settingsPanel() const { return m_settingsPanel; }
    QScrollArea *compactScroll() const { return m_compactScroll; }
    PullToRefresh *compactPull() const { return m_compactPull; }

    // Opens the media library sheet and takes the chosen image.
    QCoro::Task<> chooseGalleryImage();
    // "Recent videos": the history as the application's modal; completes when it closes.
    QCoro::Task<> openHistory();
    QToolButton *historyButton() const { return m_historyButton; }
    // The history under the desktop's current video.
    VideoHistorySheet *historyPane() const { return m_historyPane; }
    // The modal history while it is open.
    VideoHistorySheet *historySheet() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    VideoPlaybackInputs playbackInputs() const;
    void refreshTexts();
    QWidget *buildLoginRequired();
    QWidget *buildDesktop();
    QWidget *buildCompact();
    void placeCards();
    void refreshDesktop();
    void refreshCompact();
    void refreshGenerateButton();
    // The result cards of the layout shown, kept while the results stay the same.
    void refreshResults(const QList<VideoStudio::VideoGenerationResult> &results);
    double bodyWidth() const;
    // The history over the page's lists; opening a job, video or image goes through the page.
    VideoHistorySheet *buildHistory(QWidget *leading);

    std::unique_ptr<VideoCreationPageState> m_state;
    PageAppBar *m_bar = nullptr;
    QToolButton *m_historyButton = nullptr;
    QPointer<VideoHistorySheet> m_historySheet;
    VideoHistorySheet *m_historyPane = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_login = nullptr;
    QLabel *m_loginIcon = nullptr;
    QLabel *m_loginTitle = nullptr;
    QLabel *m_loginText = nullptr;
    QPushButton *m_loginButton = nullptr;
    QWidget *m_spinner = nullptr;
    QStackedWidget *m_workspace = nullptr;
    bool m_firstLoadDone = false;
    bool m_desktopShown = false;
    bool m_placedDesktop = false;
    bool m_placed = false;

    // Shared by both layouts.
    VideoMessageCard *m_error = nullptr;
    VideoMessageCard *m_readOnly = nullptr;
    VideoMessageCard *m_chooseFirst = nullptr;
    VideoEffectTemplatesPanel *m_templates = nullptr;
    VideoProductImageCard *m_imageCard = nullptr;
    VideoBriefCard *m_briefCard = nullptr;
    VideoCreativeFieldsCard *m_creativeCard = nullptr;
    VideoKeyframeCard *m_keyframeCard = nullptr;
    QWidget *m_results = nullptr;
    QVBoxLayout *m_resultsColumn = nullptr;
    QList<VideoResultCard *> m_resultCards;
    QList<VideoStudio::VideoGenerationResult> m_shownResults;
    bool m_resultsDesktop = false;
    QMetaObject::Connection m_reportsConnection;
    VideoSettingsCard *m_settingsCard = nullptr;
    QPushButton *m_generate = nullptr;
    QWidget *m_generateSpinner = nullptr;

    // Desktop.
    QWidget *m_desktop = nullptr;
    QWidget *m_settingsPanel = nullptr;
    QLabel *m_panelIntro = nullptr;
    QList<QPushButton *> m_stepChips;
    QVBoxLayout *m_panelColumn = nullptr;
    ModalSelectField *m_footerModel = nullptr;
    QLabel *m_footerSeconds = nullptr;
    QPushButton *m_reset = nullptr;
    QBoxLayout *m_footerButtons = nullptr;
    VideoPanelResizeHandle *m_handle = nullptr;
    QToolButton *m_collapse = nullptr;
    QLabel *m_currentTitle = nullptr;
    QLabel *m_currentModel = nullptr;
    QWidget *m_currentLeading = nullptr;
    QVBoxLayout *m_leadingColumn = nullptr;
    QWidget *m_placeholder = nullptr;
    QWidget *m_placeholderSpinner = nullptr;
    QLabel *m_placeholderIcon = nullptr;
    QLabel *m_placeholderText = nullptr;

    // Compact.
    QWidget *m_compact = nullptr;
    QScrollArea *m_compactScroll = nullptr;
    PullToRefresh *m_compactPull = nullptr;
    QLabel *m_compactIntro = nullptr;
    QVBoxLayout *m_compactColumn = nullptr;

    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
