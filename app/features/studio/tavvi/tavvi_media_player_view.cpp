/*
 * Shows the media page's player as two stacked pages, one for playing and one for a failure. The
 * constructor builds each widget once, without texts or icons; refresh() fills those in from the
 * page state and the current player. It runs at the end of construction, on each playerChanged and
 * through the scope follower. The controls only send commands to the state or the player, and what
 * they show changes when a later refresh() reads the result.
 */
#include "features/studio/tavvi/tavvi_media_player_view.h"

#include "features/studio/tavvi/tavvi_media_page_state.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/video_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The stage stays black in both themes, as a film does.
struct StageStyle
{
    QColor stage = QColor::fromRgba(VantlePrimitive::kBlack);
    int audioMark = 80;
    int controlIcon = 22;
};

// Lucide's "pause", which the shared glyphs do not name.
constexpr char32_t kPause = 57646;

} // namespace

TavviMediaPlayerView::TavviMediaPlayerView(TavviMediaPageState &state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"tavvi-media-player"_s);
    m_pages = new QStackedWidget;

    auto *playing = new QWidget;
    m_stage = new QWidget;
    m_stage->setObjectName(u"tavvi-media-stage"_s);
    // Makes the stage paint its palette's Window colour, which refresh() sets; otherwise the
    // parent's background would show around the picture.
    m_stage->setAutoFillBackground(true);
    m_stage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *stageGrid = new QGridLayout(m_stage);
    stageGrid->setContentsMargins(0, 0, 0, 0);
    m_audioMark = new QLabel;
    m_audioMark->setAlignment(Qt::AlignCenter);
    stageGrid->addWidget(m_audioMark, 0, 0);
    m_spinner = new CircularProgressIndicator;
    // The mark and the spinner share cell 0,0, and adoptPlayer() puts the video there too, so the
    // three overlap and stacking order matters.
    stageGrid->addWidget(m_spinner, 0, 0, Qt::AlignCenter);

    m_play = new QToolButton;
    m_play->setObjectName(u"tavvi-media-play"_s);
    m_play->setAutoRaise(true);
    connect(m_play, &QToolButton::clicked, this, [this] { m_state.togglePlay(); });
    m_seek = new QSlider(Qt::Horizontal);
    m_seek->setObjectName(u"tavvi-media-seek"_s);
    // While the handle is held, refresh() leaves the slider's value alone, so playback does not
    // pull it out of the user's hand.
    connect(m_seek, &QSlider::sliderPressed, this, [this] { m_seeking = true; });
    // The flag is cleared before the seek, so a refresh that the seek sets off may already move
    // the handle again.
    connect(m_seek, &QSlider::sliderReleased, this, [this] {
        m_seeking = false;
        if (m_player)
            m_player->seek(m_seek->value());
    });
    // Qt emits this signal before value() is updated, so the new place is read from
    // sliderPosition(). The setValue() of refresh() does not trigger it, so playback progress
    // causes no seeks.
    connect(m_seek, &QSlider::actionTriggered, this, [this](int action) {
        // Keyboard and page steps seek at once; a drag seeks when it is let go.
        if (action != QAbstractSlider::SliderMove && m_player)
            m_player->seek(m_seek->sliderPosition());
    });
    m_time = new QLabel;
    m_time->setObjectName(u"tavvi-media-time"_s);
    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(VantleToken::kPaddingS);
    controls->addWidget(m_play);
    controls->addWidget(m_seek, 1);
    controls->addWidget(m_time);
    auto *column = new QVBoxLayout(playing);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(VantleToken::kPaddingS);
    column->addWidget(m_stage, 1);
    column->addLayout(controls);
    // Must be added first: refresh() finds this page by index 0.
    m_pages->addWidget(playing);

    m_failure = new QWidget;
    m_failureText = new QLabel;
    m_failureText->setObjectName(u"tavvi-media-player-failed"_s);
    m_failureText->setAlignment(Qt::AlignCenter);
    m_failureText->setWordWrap(true);
    m_retry = new QPushButton;
    m_retry->setObjectName(u"tavvi-media-player-retry"_s);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        runDetached(m_state.load(), u"tavvi media preview"_s);
    });
    auto *failureColumn = new QVBoxLayout(m_failure);
    failureColumn->addStretch(1);
    failureColumn->addWidget(m_failureText);
    failureColumn->addWidget(m_retry, 0, Qt::AlignCenter);
    failureColumn->addStretch(1);
    m_pages->addWidget(m_failure);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    // The handlers and refresh() use the state through a reference, so the state has to outlive
    // this view.
    connect(&m_state, &TavviMediaPageState::playerChanged, this, &TavviMediaPlayerView::refresh);
    // Comes last because refresh() uses the widgets without null checks.
    refresh();
}

bool TavviMediaPlayerView::showsFailure() const
{
    return m_pages->currentWidget() == m_failure;
}

// Takes over the state's player when it differs from the one held. m_player is a QPointer, so it
// turns null by itself when the player is destroyed, and a null from the state then counts as no
// change.
void TavviMediaPlayerView::adoptPlayer()
{
    VideoView *player = m_state.player();
    if (player == m_player)
        return;
    m_player = player;
    if (player && m_state.kind() != TavviMediaKind::audio) {
        // The cast relies on the grid layout that the constructor gave the stage.
        auto *grid = static_cast<QGridLayout *>(m_stage->layout());
        grid->addWidget(player, 0, 0);
        player->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        player->show();
        // The player was added after the spinner and would cover it.
        m_spinner->raise();
    } else if (player) {
        // Speech plays without a picture; the player stays out of sight.
        player->setParent(this);
        // An explicit hide is needed: a child adopted before this view is shown would otherwise
        // appear together with it.
        player->hide();
    }
}

void TavviMediaPlayerView::refresh()
{
    // Goes first, since everything below reads m_player.
    adoptPlayer();
    const VantleAppTheme &theme = ThemeScope::of(this);
    const TavviStrings texts = TavviStrings::of(this);
    const StageStyle style;
    const bool audio = m_state.kind() == TavviMediaKind::audio;
    QPalette stage = m_stage->palette();
    stage.setColor(QPalette::Window, style.stage);
    m_stage->setPalette(stage);

    // Having no player is no failure: the playing page stays, with play and seek disabled and no
    // spinner.
    const bool failed = m_player && m_player->hasError();
    m_pages->setCurrentWidget(failed ? m_failure : m_pages->widget(0));
    m_failureText->setText(audio ? texts.mediaAudioFailed() : texts.mediaVideoFailed());
    m_retry->setText(strings(this).retryLabel());

    m_audioMark->setVisible(audio);
    if (audio)
        m_audioMark->setPixmap(
            LucideGlyphs::icon(LucideGlyphs::kAudio, style.audioMark, theme.scheme.primary)
                .pixmap(style.audioMark, style.audioMark));
    const qint64 duration = m_player ? m_player->duration() : 0;
    const qint64 position = m_player ? m_player->position() : 0;
    // A duration of 0 or less is taken as media that is not ready yet.
    m_spinner->setVisible(m_player && !failed && duration <= 0);

    const bool playing = m_player && m_player->isPlaying();
    const QString label = playing ? texts.mediaPause() : texts.mediaPlay();
    m_play->setIcon(LucideGlyphs::icon(
        playing ? kPause : LucideGlyphs::kPlay, style.controlIcon, theme.scheme.onSurface));
    m_play->setIconSize(QSize(style.controlIcon, style.controlIcon));
    m_play->setToolTip(label);
    m_play->setAccessibleName(label);
    m_play->setEnabled(m_player != nullptr);
    m_seek->setEnabled(duration > 0);
    m_seek->setAccessibleName(texts.tavviPreview());
    // Times are 64-bit milliseconds but a slider holds int, so both are capped at 2147483647,
    // about 24.8 days. The range is set before the value because setValue() clamps to the current
    // range.
    m_seek->setRange(0, int(qMin<qint64>(duration, std::numeric_limits<int>::max())));
    if (!m_seeking)
        m_seek->setValue(int(qMin<qint64>(position, std::numeric_limits<int>::max())));
    // Whole seconds, rounded down: a position of 59999 is passed on as 59.
    m_time->setText(TavviMediaPageState::time(position / 1000) + u" / "_s +
                    TavviMediaPageState::time(duration / 1000));
}
