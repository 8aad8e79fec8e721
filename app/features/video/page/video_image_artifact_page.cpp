/*
 * Shows one library image under an app bar whose actions hand the image to the creation workspace
 * or open its address outside the app. The constructor builds the widgets once, and refresh() then
 * rewrites texts, icon and button state, on workspace changes and whenever the scope follower
 * calls it. Choosing the image closes the page before the workspace starts its work, so that path
 * copies what it needs out of the page first. openVideoImageArtifact() is the way in and builds
 * the page inside a callback.
 */
#include "features/video/page/video_image_artifact_page.h"

#include "features/video/page/video_creation_page_state.h"
#include "features/video/page/video_glyphs.h"
#include "features/video/playback/video_card_glyphs.h"
#include "features/video/playback/video_report_targets.h"
#include "features/video/video_texts.h"

#include "core/detached_task.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/theme/theme_scope.h"
#include "platform/cached_network_image.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_navigator.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

constexpr int kIconSize = 22;
constexpr int kMissingIconSize = 48;

} // namespace

VideoImageArtifactPage::VideoImageArtifactPage(VideoCreationPageState &state,
                                               VideoArtifact artifact,
                                               QWidget *parent)
    : QWidget(parent), m_state(&state), m_artifact(std::move(artifact))
{
    setObjectName(u"video-image-artifact-page"_s);
    m_appBar = new PageAppBar;
    m_use = new QPushButton;
    m_use->setObjectName(u"video-image-artifact-use"_s);
    m_use->setProperty("variant", u"text"_s);
    connect(m_use, &QPushButton::clicked, this, [this] { useAsProductImage(); });
    m_appBar->addAction(m_use);
    m_download = new QToolButton;
    m_download->setObjectName(u"video-image-artifact-download"_s);
    m_download->setIconSize(QSize(kIconSize, kIconSize));
    connect(m_download, &QToolButton::clicked, this, [this] {
        // The download address is optional; without one the address shown on the page is opened
        // instead.
        openExternalUrl(m_artifact.downloadUrl.value_or(m_artifact.url));
    });
    m_appBar->addAction(m_download);

    m_image = new CachedNetworkImage;
    m_image->setObjectName(u"video-image-artifact-image"_s);
    m_image->setFit(CachedNetworkImage::Fit::contain);
    // Runs when the error box is needed, so the icon takes its colour from the theme in force at
    // that moment.
    m_image->setErrorBuilder([](QWidget *parent, const QString &) -> QWidget * {
        auto *box = new QLabel(parent);
        box->setAlignment(Qt::AlignCenter);
        box->setPixmap(VideoGlyphs::icon(LucideGlyphs::kImageOff,
                                         kMissingIconSize,
                                         ThemeScope::of(parent).scheme.onSurfaceVariant)
                           .pixmap(kMissingIconSize, kMissingIconSize));
        return box;
    });
    // Set last, when the fit and the error box are already in place for whatever the load brings.
    m_image->setUrl(m_artifact.url);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PageScaffold(m_appBar, m_image, this));

    // The button follows the workspace: it is off while an upload, a run or a reset works.
    connect(&state, &VideoCreationPageState::changed, this, [this] { refresh(); });
    // The signal tells only of later changes, so the first texts and button state are set here.
    refresh();
}

void VideoImageArtifactPage::refresh()
{
    const VideoTexts texts = VideoTexts::of(this);
    // An image without a name gets the preview label. The picture's accessible name is read back
    // from this title below, so the title has to be set first.
    m_appBar->setTitle(m_artifact.name.isEmpty() ? texts.previewLabel() : m_artifact.name);
    m_use->setText(texts.useAsProductImageLabel());
    // The pointer turns null when the workspace is destroyed, which leaves the button off.
    m_use->setEnabled(m_state && m_state->imageChoiceEnabled());
    m_image->setAccessibleName(m_appBar->title());
    VideoCardGlyphs::dressIconButton(
        m_download, VideoCardGlyphs::Glyph::download, kIconSize, texts.downloadLabel());
}

void VideoImageArtifactPage::useAsProductImage()
{
    // Tested again at the click, since a null workspace must not be reached through the pointer
    // below.
    if (!m_state || !m_state->imageChoiceEnabled())
        return;
    // The pop may delete this page: take what the choice needs first.
    VideoCreationPageState *state = m_state;
    VideoArtifact artifact = m_artifact;
    // Pops only while this page is the current one; otherwise another page would be closed in its
    // place.
    if (AppNavigator *navigator = AppNavigator::of(this); navigator && navigator->isCurrent(this))
        navigator->pop();
    // Uses only the locals taken above, because members may be gone after the pop.
    runDetached(state->useGalleryImage(std::move(artifact)), u"use library image"_s);
}

void openVideoImageArtifact(QWidget *context,
                            VideoCreationPageState &state,
                            const VideoArtifact &artifact)
{
    pushUnlessReported(context, artifact.result(), u"video-image-artifact"_s, [&state, &artifact] {
        return new VideoImageArtifactPage(state, artifact);
    });
}
