/*
 * Builds the page of one video guide and keeps it in step with a HelpVideoPageState, which gives
 * it the player, the chosen recording and the loading state. User actions go to the state or the
 * player; the state's signals come back to showPlayer(), which picks a mode, rebuilds the player
 * area only when the mode or player differs, and otherwise refreshes the values in place. The
 * player's view is only lent to the page: it has to be detached before the area is cleared or the
 * page destroyed. The player controls exist in ready mode only.
 */
#include "features/developer/support/help_video_page.h"

#include "core/detached_task.h"
#include "core/theme/scaled_font.h"
#include "core/theme/theme_scope.h"
#include "features/developer/support/help_media_player.h"
#include "features/developer/support/help_video_frame.h"
#include "features/developer/support/help_video_glyphs.h"
#include "features/developer/support/help_video_page_state.h"
#include "features/developer/support/help_video_player.h"
#include "features/developer/support/support_body.h"
#include "features/developer/support/support_error.h"
#include "features/developer/support/support_service.h"
#include "platform/controls/outlined_card.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_navigator.h"
#include "platform/scope_follower.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A player factory given in the context wins; otherwise each call makes a HelpMediaPlayer on the
// service's API client. The lambda holds the service pointer alone, so the service must outlive
// it.
HelpVideoPageState::PlayerFactory playerFactory(const SupportContext &support)
{
    if (support.videoPlayer)
        return support.videoPlayer;
    SupportService *service = support.service;
    return [service]() -> std::unique_ptr<HelpVideoPlayer> {
        return std::make_unique<HelpMediaPlayer>(service->apiClient());
    };
}

// The slider works in int while times are 64-bit milliseconds; negative values become 0, and those
// above INT_MAX, nearly 25 days, are capped there.
int clampedInt(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, INT_MAX));
}

} // namespace

HelpVideoPage::HelpVideoPage(SupportContext support,
                             HelpGuide guide,
                             QString languageCode,
                             QWidget *parent)
    : QWidget(parent), m_copy(SupportCopy::of(this, languageCode))
{
    setObjectName(u"help-video-page"_s);
    m_state = new HelpVideoPageState(
        *support.service, guide, languageCode, playerFactory(support), nullptr, this);

    auto *appBar = new PageAppBar;
    appBar->setTitle(guide.title);
    auto *body = new SupportBody;
    QVBoxLayout *column = body->column();

    auto *summary = new QLabel(guide.summary);
    summary->setObjectName(u"help-video-summary"_s);
    summary->setWordWrap(true);
    summary->setTextFormat(Qt::PlainText);
    column->addWidget(summary);

    // A single recording leaves nothing to choose, so the field appears from two up.
    if (guide.recordings.size() >= 2) {
        auto *variant = new ModalSelectField;
        variant->setObjectName(u"help-video-variant"_s);
        variant->setOptionsKey(u"help-video-variant-options"_s);
        variant->setLabel(m_copy.registrationType());
        QList<ModalSelectOption> options;
        for (const HelpRecording &recording : std::as_const(guide.recordings))
            options.append(ModalSelectOption::of(recording.id, m_copy.recording(recording.id)));
        variant->setOptions(options);
        variant->setValue(guide.recordings.first().id);
        variant->setOnChangedAs<QString>(
            [this](const QString &id) { m_state->chooseRecording(id); });
        column->addWidget(variant);
    }

    m_stage = new QWidget;
    m_stage->setObjectName(u"help-video-stage"_s);
    m_stageLayout = new QBoxLayout(QBoxLayout::TopToBottom, m_stage);
    m_stageLayout->setContentsMargins(0, 0, 0, 0);
    m_stageLayout->setSpacing(SupportBody::kGap);
    m_playerArea = new QWidget;
    m_playerArea->setObjectName(u"help-video-player"_s);
    m_playerColumn = new QVBoxLayout(m_playerArea);
    m_playerColumn->setContentsMargins(0, 0, 0, 0);
    m_playerColumn->setSpacing(8);
    m_chapterCard = new OutlinedCard(u"help-video-chapters"_s, 16, 8);
    m_stageLayout->addWidget(m_playerArea, 0, Qt::AlignTop);
    m_stageLayout->addWidget(m_chapterCard, 0, Qt::AlignTop);
    // The arrangement depends on the stage's own width, which may differ from the page's, so its
    // resize events are watched here.
    m_stage->installEventFilter(this);
    column->addWidget(m_stage);
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(appBar, body));

    // A style change recolours the play or pause icon. Outside ready mode the control pointers are
    // null, so showPlayerValues() must not run.
    m_scopes = std::make_unique<ScopeFollower>(this, ScopeFollower::style([this] {
                                                   if (HelpVideoPlayer *player = m_state->player();
                                                       player && m_mode == Mode::ready)
                                                       showPlayerValues(*player);
                                               }));
    connect(m_state, &HelpVideoPageState::changed, this, &HelpVideoPage::showPlayer);
    connect(m_state, &HelpVideoPageState::playerChanged, this, &HelpVideoPage::showPlayer);
    // The area is built once from the state as it stands, and start() comes last so that its
    // signals find the widgets and connections in place.
    showPlayer();
    m_state->start();
}

// The body runs before QWidget's destructor deletes the child widgets, so the view is no longer
// among them.
HelpVideoPage::~HelpVideoPage()
{
    // The player's widget belongs to the player, which the state releases.
    detachVideoView();
}

void HelpVideoPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    followNavigator();
}

// Called at every show, as the page may have gained or changed its navigator since; the same
// navigator again is ignored, which keeps the connection single.
void HelpVideoPage::followNavigator()
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator || m_navigator == navigator)
        return;
    if (m_navigator)
        m_navigator->disconnect(this);
    m_navigator = navigator;
    // Any page pushed above this one pauses the video; coming back does not resume it.
    connect(navigator, &AppNavigator::changed, this, [this, navigator] {
        if (!navigator->isCurrent(this))
            m_state->pause();
    });
}

bool HelpVideoPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_stage && event->type() == QEvent::Resize)
        arrangeStage();
    return QWidget::eventFilter(watched, event);
}

void HelpVideoPage::arrangeStage()
{
    const bool wide = m_stage->width() >= kSideBySideWidth;
    const QBoxLayout::Direction direction =
        wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_stageLayout->direction() == direction)
        return;
    m_stageLayout->setDirection(direction);
    // The player takes two thirds of a wide row.
    m_stageLayout->setStretch(0, wide ? 2 : 0);
    m_stageLayout->setStretch(1, wide ? 1 : 0);
}

void HelpVideoPage::showPlayer()
{
    HelpVideoPlayer *player = m_state->player();
    Mode mode = Mode::ready;
    // Loading is tested first, so an error or a missing player shows only once loading has ended.
    if (m_state->isLoading())
        mode = Mode::loading;
    else if (m_state->error() || !player || !player->errorDescription().isEmpty())
        mode = Mode::error;
    // The same mode and player keep their widgets, so a position update does not replace the
    // slider while the user drags it.
    if (mode != m_mode || player != m_shownPlayer)
        buildPlayerArea(mode, player);
    if (mode == Mode::ready && player)
        showPlayerValues(*player);
    // Runs before the loop below, so that chapter buttons made just now also get the enabled
    // state.
    showChapters();
    const bool enabled = m_state->chaptersEnabled();
    for (QPushButton *button : std::as_const(m_chapterButtons))
        button->setEnabled(enabled);
}

void HelpVideoPage::detachVideoView()
{
    // Taken out before the area is emptied, which would delete it with the rest.
    if (m_shownView) {
        m_shownView->hide();
        m_shownView->setParent(nullptr);
    }
    m_shownView = nullptr;
}

// Order matters: the view is taken out, the column is cleared, and the pointers to the old
// controls are set to null. Loading and error return early and leave them null; ready mode fills
// them again.
void HelpVideoPage::buildPlayerArea(Mode mode, HelpVideoPlayer *player)
{
    detachVideoView();
    SupportBody::clearLayout(m_playerColumn);
    m_mode = mode;
    m_shownPlayer = player;
    m_frame = nullptr;
    m_caption = nullptr;
    m_playButton = nullptr;
    m_time = nullptr;
    m_progress = nullptr;

    if (mode == Mode::loading) {
        auto *spinner = new QProgressBar;
        spinner->setObjectName(u"help-video-progress"_s);
        // Equal bounds of 0 make the bar a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setMaximumWidth(160);
        auto *holder = new QWidget;
        auto *centre = new QVBoxLayout(holder);
        centre->addWidget(spinner, 0, Qt::AlignCenter);
        m_playerColumn->addWidget(new HelpVideoFrame(holder, 16.0 / 9.0));
        return;
    }
    if (mode == Mode::error) {
        m_playerColumn->addWidget(new SupportError(u"help-video-error"_s, m_copy, [this] {
            runDetached(m_state->load(), u"[help] video"_s);
        }));
        return;
    }

    QWidget *view = player->view();
    m_shownView = view;
    m_frame = new HelpVideoFrame(view, player->aspectRatio());
    m_frame->setObjectName(u"help-video-frame"_s);
    // detachVideoView() hid the view, and a widget hidden explicitly stays hidden in a new parent
    // until shown.
    if (view)
        view->show();
    m_playerColumn->addWidget(m_frame);

    m_caption = new QLabel;
    m_caption->setObjectName(u"help-video-caption"_s);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setWordWrap(true);
    m_caption->setTextFormat(Qt::PlainText);
    QFont captionFont = m_caption->font();
    captionFont = scaledFont(captionFont, 1.15);
    m_caption->setFont(captionFont);
    m_playerColumn->addWidget(m_caption);

    auto *row = new QHBoxLayout;
    m_playButton = new QToolButton;
    m_playButton->setObjectName(u"help-video-play"_s);
    m_playButton->setAutoRaise(true);
    m_playButton->setIconSize({24, 24});
    connect(m_playButton, &QToolButton::clicked, this, [this] { m_state->togglePlayback(); });
    row->addWidget(m_playButton);
    m_time = new QLabel;
    m_time->setObjectName(u"help-video-time"_s);
    row->addWidget(m_time);
    row->addStretch(1);
    auto *replay =
        new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), m_copy.replay());
    replay->setObjectName(u"help-video-replay"_s);
    replay->setProperty("variant", u"text"_s);
    connect(replay, &QPushButton::clicked, this, [this] {
        runDetached(m_state->seek(0), u"[help] replay"_s);
    });
    row->addWidget(replay);
    m_playerColumn->addLayout(row);

    m_progress = new QSlider(Qt::Horizontal);
    m_progress->setObjectName(u"help-video-position"_s);
    m_progress->setAccessibleName(m_copy.videoPosition());
    // Each step of a drag reports a value, so the video is sought while the handle moves and not
    // only on release.
    m_progress->setTracking(true);
    connect(m_progress, &QSlider::valueChanged, this, [this](int value) {
        // The user's moves (drag, keys, a screen reader), not the player's own reports.
        if (!m_showingPosition)
            scrub(value);
    });
    m_playerColumn->addWidget(m_progress);
}

// Slider values are milliseconds and go to the player unchanged. Nothing happens before the player
// is initialized, and a throwing seek() is caught because this runs inside a signal handler.
void HelpVideoPage::scrub(int position)
{
    HelpVideoPlayer *player = m_state->player();
    if (!player || !player->isInitialized())
        return;
    try {
        player->seek(position);
    } catch (const std::exception &) {
        // The player reports the failure itself; the area shows it.
    }
}

void HelpVideoPage::showPlayerValues(HelpVideoPlayer &player)
{
    m_frame->setAspectRatio(player.aspectRatio());
    // Captions are shown only when the page's language is English; for any other language the text
    // is empty and the line hidden.
    const QString caption = m_state->languageCode() == u"en"_s ? player.caption() : QString();
    m_caption->setText(caption);
    // With captions the line keeps two rows of room, so the controls stay put between cues.
    const bool captioned = m_state->languageCode() == u"en"_s && player.hasCaptions();
    m_caption->setMinimumHeight(captioned ? 2 * m_caption->fontMetrics().lineSpacing() : 0);
    m_caption->setVisible(captioned);

    const bool playing = player.isPlaying();
    const QColor ink = ThemeScope::of(this).scheme.onSurface;
    m_playButton->setIcon(playing ? HelpVideoGlyphs::pause(ink) : HelpVideoGlyphs::play(ink));
    m_playButton->setToolTip(playing ? m_copy.pause() : m_copy.play());
    m_playButton->setAccessibleName(m_playButton->toolTip());
    m_time->setText(HelpVideoPageState::timeText(player.position()) + u" / "_s +
                    HelpVideoPageState::timeText(player.duration()));
    // Must precede setRange() too: a shorter range clamps the value and emits valueChanged, which
    // would seek the player. With 60000 shown, a new range of 0 to 45000 moves it to 45000. The
    // old flag returns at the end of the scope, so a nested call leaves it set for the outer one.
    const QScopedValueRollback showing(m_showingPosition, true);
    m_progress->setRange(0, clampedInt(player.duration()));
    m_progress->setPageStep(5000);
    m_progress->setSingleStep(1000);
    // While the user holds the handle, the player's reports do not pull it away.
    if (!m_progress->isSliderDown())
        m_progress->setValue(clampedInt(player.position()));
}

void HelpVideoPage::showChapters()
{
    const std::optional<HelpRecording> &recording = m_state->recording();
    const QString id = recording ? recording->id : QString();
    // A missing recording counts as an empty id. The same id keeps the buttons, so this can run at
    // each change without replacing them mid-click.
    if (m_chaptersFor == id)
        return;
    m_chaptersFor = id;
    QVBoxLayout *column = m_chapterCard->column();
    SupportBody::clearLayout(column);
    // The list goes with the column's widgets; showPlayer() walks it and must not meet deleted
    // buttons.
    m_chapterButtons.clear();
    auto *heading = new QLabel(m_copy.chapters());
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);
    if (!recording)
        return;
    for (int i = 0; i < recording->chapters.size(); ++i) {
        const HelpChapter &chapter = recording->chapters[i];
        auto *button = new QPushButton(HelpVideoPageState::timeText(chapter.offset.count()) +
                                       u"  "_s + chapter.title);
        button->setObjectName(u"help-video-chapter-"_s + QString::number(i));
        button->setProperty("variant", u"outlined"_s);
        // The offset is copied, since the chapter is a reference into the state's recording, which
        // may change before a click.
        connect(button, &QPushButton::clicked, this, [this, offset = chapter.offset.count()] {
            runDetached(m_state->seek(offset), u"[help] chapter"_s);
        });
        column->addWidget(button);
        m_chapterButtons.append(button);
    }
}
