/*
 * Plays the one clip that the player page in a tile's folder names. The constructor asks
 * mediaFileOf for the file, gives it to the VideoView and ties the view's signals to the button
 * and slider, so the view owns the playback state and the controls follow it. Input of the user
 * goes the other way, as play, pause and seek calls on the view. A missing file and a playback
 * error both end in m_failed, which refreshControls turns into the failure label and disabled
 * controls.
 */
#include "features/chat/media/chat_local_video.h"

#include "features/chat/chat_texts.h"
#include "features/chat/view/chat_glyphs.h"

#include "core/theme/vantle_tokens.h"
#include "platform/video_view.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// Bound on how much of the page is read, in bytes: a video tag that is not complete within the
// first 65536 is not found.
constexpr qint64 kMaxPlayerBytes = 64 * 1024;

} // namespace

std::optional<QString> ChatLocalVideo::mediaFileOf(const QString &playerFile)
{
    QFile file(playerFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString html = QString::fromUtf8(file.read(kMaxPlayerBytes));
    // The tag may carry other attributes before src, but [^>]* keeps the match inside it, and the
    // whitespace before src rules out names such as data-src. From <video src="media.mp4"
    // controls> it captures media.mp4.
    static const QRegularExpression kSource(u"<video[^>]*\\ssrc=\"([^\"]+)\""_s);
    const QRegularExpressionMatch match = kSource.match(html);
    if (!match.hasMatch())
        return std::nullopt;
    const QString name = match.captured(1);
    // Only a plain name beside the player page: never another folder or a remote address.
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(u':') || name == u".." ||
        name == u".")
        return std::nullopt;
    // Resolved against the folder of the page, so the working directory of the process plays no
    // part.
    const QString path = QFileInfo(playerFile).absoluteDir().filePath(name);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

ChatLocalVideo::ChatLocalVideo(const QString &playerFile, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"chat-local-video"_s);
    m_video = new VideoView;
    m_video->setObjectName(u"chat-local-video-view"_s);
    m_failedLabel = new QLabel;
    m_failedLabel->setAlignment(Qt::AlignCenter);
    m_failedLabel->setWordWrap(true);
    m_failedLabel->setStyleSheet(u"color: white;"_s);
    m_play = new QToolButton;
    m_play->setObjectName(u"chat-local-video-play"_s);
    m_play->setAutoRaise(true);
    m_play->setFixedSize(kControlHeight, kControlHeight);
    m_position = new QSlider(Qt::Horizontal);
    m_position->setObjectName(u"chat-local-video-position"_s);
    // Nothing can be sought until durationChanged gives the real range.
    m_position->setRange(0, 0);
    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(kPaddingS, 0, kPaddingS, kPaddingXs);
    controls->addWidget(m_play);
    controls->addWidget(m_position, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_video, 1);
    layout->addWidget(m_failedLabel, 1);
    layout->addLayout(controls);

    const std::optional<QString> media = mediaFileOf(playerFile);
    // Set before the signals are connected; the refreshTexts call that ends the constructor brings
    // this first state to the screen.
    m_failed = !media;
    if (media)
        m_video->setFile(*media);
    connect(m_video, &VideoView::errorOccurred, this, [this] {
        m_failed = true;
        refreshControls();
    });
    connect(m_video, &VideoView::playingChanged, this, [this] { refreshControls(); });
    connect(m_video, &VideoView::durationChanged, this, [this](qint64 duration) {
        // QSlider counts in int while the view reports qint64, so a larger value stops at INT_MAX
        // instead of wrapping.
        m_position->setRange(0, int(qMin<qint64>(duration, INT_MAX)));
    });
    connect(m_video, &VideoView::positionChanged, this, [this](qint64 position) {
        // While the user holds the handle, playback must not pull it away.
        if (!m_position->isSliderDown())
            m_position->setValue(int(qMin<qint64>(position, INT_MAX)));
    });
    connect(m_play, &QToolButton::clicked, this, [this] {
        if (m_video->isPlaying())
            m_video->pause();
        else
            m_video->play();
    });
    connect(m_position, &QSlider::valueChanged, this, [this](int value) {
        // Moves of the user (drag, keys, accessibility), not the player's own reports.
        if (m_position->isSliderDown() || m_position->hasFocus())
            m_video->seek(value);
    });
    connect(
        m_position, &QSlider::sliderReleased, this, [this] { m_video->seek(m_position->value()); });
    // Has to come last: it reaches the widgets made above and, through refreshControls, sets their
    // first visibility.
    refreshTexts();
}

void ChatLocalVideo::refreshTexts()
{
    const ChatTexts texts = ChatTexts::of(this);
    m_failedLabel->setText(texts.mediaLoadFailed());
    m_position->setAccessibleName(texts.mediaPosition());
    refreshControls();
}

// Works the controls out afresh from m_failed and the view's playing state, so callers need not
// say what changed. The view and the failure label share one place in the layout, and exactly one
// of them is visible.
void ChatLocalVideo::refreshControls()
{
    const ChatTexts texts = ChatTexts::of(this);
    m_video->setVisible(!m_failed);
    m_failedLabel->setVisible(m_failed);
    m_play->setEnabled(!m_failed);
    m_position->setEnabled(!m_failed);
    const bool playing = m_video->isPlaying();
    m_play->setToolTip(playing ? texts.mediaPause() : texts.mediaPlay());
    m_play->setAccessibleName(m_play->toolTip());
    const QColor white(Qt::white);
    // Fixed white, whatever the theme, because paintEvent fills the ground behind the controls
    // with black.
    m_play->setIcon(ChatGlyphs::icon(
        playing ? ChatGlyphs::Glyph::stop : ChatGlyphs::Glyph::send, 20, white, white, this));
}

void ChatLocalVideo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}
