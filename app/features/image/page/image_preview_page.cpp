/*
 * Shows one image full page with buttons to close, report and save, or a notice in its place when
 * the image is hidden. The constructor builds both bodies into a stack, and refresh() alone
 * decides which one shows and which buttons are offered. It runs whenever the page state or the
 * reported content changes, and at the end of refreshTexts(). open() puts the page on the
 * navigator and waits there, while close() takes it off again, after a click or a successful
 * report.
 */
#include "features/image/page/image_preview_page.h"

#include "features/image/image_texts.h"
#include "features/image/page/image_creation_page_state.h"
#include "features/image/page/image_glyphs.h"
#include "features/image/page/image_report_dialog.h"
#include "features/image/page/image_surface.h"
#include "features/image/page/image_zoom_view.h"
#include "features/image/studio_image_names.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_navigator.h"

#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

QToolButton *barButton(const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    return button;
}

} // namespace

// The parameter is moved into m_image first, so the body must read m_image and not image.
ImagePreviewPage::ImagePreviewPage(ImageCreationPageState &state, Image image, QWidget *parent)
    : QWidget(parent), m_state(&state), m_image(std::move(image))
{
    setObjectName(u"image-creation-preview-dialog"_s);
    m_bar = new PageAppBar;
    m_bar->setAutomaticallyImplyLeading(false);
    m_close = barButton(u"image-creation-preview-close"_s, m_bar);
    m_bar->setLeading(m_close);
    connect(m_close, &QToolButton::clicked, this, [this] { close(); });
    m_report = barButton(u"image-creation-preview-report"_s, m_bar);
    m_bar->addAction(m_report);
    connect(m_report, &QToolButton::clicked, this, [this] {
        runDetached(report(), u"image preview report"_s);
    });
    m_save = barButton(u"image-creation-preview-save"_s, m_bar);
    m_bar->addAction(m_save);
    connect(m_save, &QToolButton::clicked, this, [this] {
        // With no page state left, a click does nothing.
        if (m_state)
            runDetached(m_state->saveImageToGallery(m_image.url, m_image.fileName),
                        u"image preview save"_s);
    });

    m_body = new QStackedWidget;
    m_surface = new ImageSurface(ImageSurface::Source{
        .url = m_image.url,
        .placeholderUrl = m_image.placeholderUrl,
        .placeholderKey = u"image-creation-preview-placeholder"_s,
        .loadingKey = u"image-creation-preview-loading"_s,
        .fit = ImageSurface::Fit::contain,
    });
    m_surface->setObjectName(u"image-creation-preview-image"_s);
    m_zoom = new ImageZoomView(m_surface);
    m_zoom->setObjectName(u"image-creation-preview-zoom"_s);
    m_hidden = new QLabel;
    m_hidden->setObjectName(u"image-creation-preview-hidden"_s);
    m_hidden->setAlignment(Qt::AlignCenter);
    m_hidden->setWordWrap(true);
    m_hidden->setMargin(24);
    m_body->addWidget(m_zoom);
    m_body->addWidget(m_hidden);

    auto *scaffold = new PageScaffold(m_bar, m_body, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    // There may be no controller; refresh() then treats the image as hidden.
    if (ReportedContentController *controller = state.reportedContent())
        m_reportedConnection =
            connect(controller, &ReportedContentController::changed, this, [this] { refresh(); });
    // With this as the context object, Qt drops the connection when the page is destroyed, so
    // refresh() is not called on a dead page.
    connect(&state, &ImageCreationPageState::changed, this, [this] { refresh(); });
    // Must come last: it sets texts and icons on every button and on the notice, and its refresh()
    // picks the body before the page is first shown.
    refreshTexts();
}

ImagePreviewPage::~ImagePreviewPage() = default;

// Finishes when the pushed route does, so a caller can wait until the preview is gone. Without a
// navigator around context it returns at once and no page is created.
QCoro::Task<> ImagePreviewPage::open(QWidget *context, ImageCreationPageState &state, Image image)
{
    AppNavigator *navigator = AppNavigator::of(context);
    if (!navigator)
        co_return;
    auto *page = new ImagePreviewPage(state, std::move(image));
    QCoro::Task<AppNavigator::Result> shown =
        navigator->push(AppRoute::page(page, u"image-creation-preview"_s));
    co_await std::move(shown);
}

bool ImagePreviewPage::showsHiddenNotice() const
{
    return m_body->currentWidget() == m_hidden;
}

void ImagePreviewPage::refreshTexts()
{
    const ImageTexts texts = ImageTexts::of(this);
    const QColor onSurface = ThemeScope::of(this).scheme.onSurface;
    m_close->setIcon(ImageGlyphs::icon(ImageGlyphs::kClose, 22, onSurface));
    m_close->setToolTip(texts.closePreviewLabel());
    m_close->setAccessibleName(texts.closePreviewLabel());
    m_report->setIcon(ImageGlyphs::icon(ImageGlyphs::kReport, 22, onSurface));
    m_report->setToolTip(texts.reportImageLabel());
    m_report->setAccessibleName(texts.reportImageLabel());
    m_save->setIcon(ImageGlyphs::icon(ImageGlyphs::kSave, 22, onSurface));
    m_save->setToolTip(texts.saveImageLabel());
    m_save->setAccessibleName(texts.saveImageLabel());
    m_hidden->setText(texts.hiddenImageMessage());
    refresh();
}

// Works everything out anew from the current state and keeps nothing between calls, so it may run
// at any time and any number of times once the widgets exist.
void ImagePreviewPage::refresh()
{
    const ReportedContentController *controller = m_state ? m_state->reportedContent() : nullptr;
    // A stored image is identified by its storage key, any other by its URL. report() makes the
    // same choice, so the image reported and the image looked up here are named alike.
    const ContentReportTarget target = m_image.storageKey
                                           ? imageReportTarget(*m_image.storageKey, true)
                                           : imageReportTarget(m_image.url, false);
    // In doubt the image is hidden: without a page state or a controller nothing can tell whether
    // it was reported, so the notice is shown.
    const bool hidden = !controller || controller->isHidden(target.visibilityKeys());
    const ImageTexts texts = ImageTexts::of(this);
    m_bar->setTitle(hidden ? QString() : texts.previewTitle());
    // The cast gives both branches of the conditional one type; a label and a zoom view have no
    // common pointer type otherwise.
    m_body->setCurrentWidget(hidden ? static_cast<QWidget *>(m_hidden) : m_zoom);
    m_close->setVisible(true);
    // An image that is neither stored nor generated cannot be reported from here, even while it is
    // visible.
    m_report->setVisible(!hidden && (m_image.storageKey || m_image.generated));
    m_save->setVisible(!hidden && canSaveStudioImage(m_image.url));
    // Saving is shared through the page state, so a save begun elsewhere on that state also
    // disables this button.
    m_save->setEnabled(m_state && !m_state->savingImage());
}

// Pops only while this page is the navigator's current one, so a late call does not take away
// another page lying on top.
void ImagePreviewPage::close()
{
    if (m_closing)
        return;
    AppNavigator *navigator = AppNavigator::of(this);
    if (navigator && navigator->isCurrent(this)) {
        // Set only when a pop really follows. A second click is then ignored, while a call made
        // when the page was not current leaves a later one free to close it.
        m_closing = true;
        navigator->pop();
    }
}

QCoro::Task<> ImagePreviewPage::report()
{
    if (!m_state)
        co_return;
    // The page may be destroyed while the report is awaited, so it is reached through a guarded
    // pointer afterwards.
    QPointer<ImagePreviewPage> self(this);
    const bool byKey = m_image.storageKey.has_value();
    const QString value = byKey ? *m_image.storageKey : m_image.url;
    QCoro::Task<bool> reporting = m_state->reportImage(value, byKey);
    const bool reported = co_await std::move(reporting);
    // A report that was not made leaves the preview open.
    if (reported && self)
        self->close();
}
