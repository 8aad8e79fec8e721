/*
 * Shows one answer image on black with close, report and save buttons floating over it. A stack
 * holds two pages, the viewer and a notice, and refresh() picks one by asking the reported content
 * controller. It runs again when that controller changes and before and after a save. The picture
 * is requested the first time the viewer is chosen, so a hidden one is not fetched. Loading,
 * saving and reporting run as detached coroutines that can outlast the page, so code that touches
 * the page after a wait checks a QPointer first.
 */
#include "features/chat/media/chat_image_preview_page.h"

#include "features/chat/chat_texts.h"
#include "features/chat/data_image_bytes.h"
#include "features/chat/media/chat_zoom_view.h"
#include "features/chat/view/chat_glyphs.h"
#include "features/chat/view/chat_pending_notice.h"

#include "core/detached_task.h"
#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/control_icons.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_navigator.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kButtonSize = 44;
constexpr int kIconSize = 20;
constexpr int kEdge = 10;

QToolButton *previewButton(const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    // The stylesheet radius is 44 / 2 = 22, which makes a circle only while the button stays a 44
    // by 44 square.
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIconSize(QSize(kIconSize, kIconSize));
    // White on a round black backdrop at 44 % opacity.
    button->setStyleSheet(u"QToolButton { background: rgba(0, 0, 0, 112); border: none; "
                          u"border-radius: %1px; }"_s.arg(kButtonSize / 2));
    return button;
}

// The format is found from the content, as there is no file name. Bytes that are no image give a
// null QImage, not an exception.
QImage decodeImage(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.read();
}

} // namespace

ChatImagePreviewPage::ChatImagePreviewPage(Inputs inputs, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(u"chat-image-preview"_s);
    // Qt no longer clears the background with this attribute, so paintEvent must fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Must come before refreshTexts(), which writes to the widgets created here.
    setupContent();
    refreshTexts();
}

ChatImagePreviewPage::~ChatImagePreviewPage() = default;

void ChatImagePreviewPage::setupContent()
{
    m_stack = new QStackedLayout(this);

    m_viewer = new QWidget;
    m_viewer->setObjectName(u"chat-image-preview-viewer"_s);
    m_zoom = new ChatZoomView(m_viewer);
    m_zoom->setObjectName(u"chat-image-preview-image"_s);
    auto *viewerLayout = new QVBoxLayout(m_viewer);
    viewerLayout->setContentsMargins(0, 0, 0, 0);
    viewerLayout->addWidget(m_zoom);
    // The buttons float over the picture, 10 from the edges.
    auto *bar = new QWidget(m_viewer);
    // The bar is a child of the viewer but in none of its layouts, so it can overlap the zoom
    // view; resizeEvent gives it its place.
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(kEdge, kEdge, kEdge, kEdge);
    row->setSpacing(kPaddingS);
    m_close = previewButton(u"chat-image-preview-close"_s);
    m_report = previewButton(u"chat-image-preview-report"_s);
    m_save = previewButton(u"chat-image-preview-save"_s);
    row->addWidget(m_close);
    row->addStretch(1);
    row->addWidget(m_report);
    row->addWidget(m_save);
    m_bar = bar;
    m_stack->addWidget(m_viewer);

    auto *noticeBody = new QWidget;
    auto *noticeLayout = new QVBoxLayout(noticeBody);
    noticeLayout->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    noticeLayout->addStretch(1);
    m_hidden = new QLabel;
    m_hidden->setObjectName(u"chat-image-preview-hidden"_s);
    m_hidden->setWordWrap(true);
    m_hidden->setAlignment(Qt::AlignCenter);
    noticeLayout->addWidget(m_hidden);
    m_pending = new ChatPendingNotice;
    m_pending->setObjectName(u"chat-image-preview-pending"_s);
    noticeLayout->addWidget(m_pending);
    noticeLayout->addStretch(1);
    // The notice has an app bar of its own because the floating buttons belong to the viewer and
    // disappear with it.
    m_noticePage = new PageScaffold(new PageAppBar, noticeBody);
    m_stack->addWidget(m_noticePage);

    const QPointer<ChatImagePreviewPage> self = this;
    connect(m_close, &QToolButton::clicked, this, [this] { close(); });
    connect(m_report, &QToolButton::clicked, this, [self] {
        if (self)
            runDetached(self->report(), u"chat: report from preview"_s);
    });
    connect(m_save, &QToolButton::clicked, this, [self] {
        if (self)
            runDetached(self->save(), u"chat: save preview image"_s);
    });
    // Unlike connect(), bind() gets no context object here, so the callback checks for itself that
    // the page and a controller still exist.
    m_pending->bind(
        [self] {
            if (ReportedContentController *reports = self ? self->controller() : nullptr)
                runDetached(reports->refresh(), u"chat: hidden content"_s);
        },
        {},
        false);
}

ReportedContentController *ChatImagePreviewPage::controller() const
{
    return ContentReportScope::readController(this);
}

// Reads the stack itself, so there is no second flag to keep in step with refresh().
bool ChatImagePreviewPage::showsNotice() const
{
    return m_stack->currentWidget() == m_noticePage;
}

void ChatImagePreviewPage::refreshTexts()
{
    const ChatTexts texts = ChatTexts::of(this);
    const std::pair<QToolButton *, QString> labels[] = {
        {m_close, texts.previewClose()},
        {m_report, texts.previewReport()},
        {m_save, texts.previewSaveImage()},
    };
    for (const auto &[button, label] : labels) {
        button->setToolTip(label);
        button->setAccessibleName(label);
    }
    m_hidden->setText(texts.hiddenResponseNotice());
    // This is also how the constructor reaches its first refresh(), which chooses the page and may
    // start the load.
    refresh();
}

void ChatImagePreviewPage::refresh()
{
    // The list in scope decides, and every change of it is followed.
    ReportedContentController *reports = controller();
    // The controller is looked up on every refresh and connected only when it differs from the
    // last one. Without this test each refresh would add a connection, and one change would then
    // run refresh() several times.
    if (reports != m_watched) {
        if (m_watched)
            disconnect(m_watched, nullptr, this, nullptr);
        m_watched = reports;
        if (reports)
            connect(reports, &ReportedContentController::changed, this, [this] { refresh(); });
    }
    const QStringList keys{m_inputs.visibilityKey};
    // Without a controller the picture counts as visible.
    const bool hidden = reports && reports->isHidden(keys);
    if (hidden) {
        // Hidden but not known to be hidden means the answer is still open: the pending notice
        // with its refresh action then replaces the plain text.
        const bool known = reports->isKnownHidden(keys);
        m_hidden->setVisible(known);
        m_pending->setVisible(!known);
        m_stack->setCurrentWidget(m_noticePage);
        // Leaving here keeps a hidden picture from being requested. If it becomes visible later,
        // the changed signal brings refresh() back and the load starts then.
        return;
    }
    m_stack->setCurrentWidget(m_viewer);
    const QColor white(Qt::white);
    m_close->setIcon(ChatGlyphs::icon(ChatGlyphs::Glyph::close, kIconSize, white, white, this));
    m_report->setIcon(ChatGlyphs::icon(ChatGlyphs::Glyph::flag, kIconSize, white, white, this));
    m_save->setEnabled(!m_saving);
    m_save->setIcon(
        m_saving ? ControlIcons::spinnerIcon(kIconSize, 18, white, 2, 0, devicePixelRatioF())
                 : ChatGlyphs::icon(ChatGlyphs::Glyph::saveImage, kIconSize, white, white, this));
    loadImage();
}

void ChatImagePreviewPage::loadImage()
{
    if (m_imageRequested)
        return;
    // Set before the load and not cleared afterwards, so the repeated refresh() calls start one
    // load at most and a failed one is not tried again.
    m_imageRequested = true;
    // A data URI is decoded on the spot and needs neither the cache nor a wait.
    if (const std::optional<QByteArray> bytes = dataImageBytes(m_inputs.uri)) {
        m_zoom->setImage(decodeImage(*bytes));
        return;
    }
    const QUrl url(m_inputs.uri.trimmed());
    ImageFileCache *cache = ImageCacheScope::of(this);
    const QString scheme = url.scheme().toLower();
    // A picture that cannot be had leaves the area black; the buttons keep working.
    if (!cache || (scheme != u"http" && scheme != u"https"))
        return;
    const QPointer<ChatImagePreviewPage> self = this;
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    runDetached(
        [](QPointer<ChatImagePreviewPage> self,
           ImageFileCache *cache,
           QString url) -> QCoro::Task<> {
            QCoro::Task<QString> fetch = cache->getFile(url);
            const QString file = co_await std::move(fetch);
            // The page may have been closed during the fetch, and m_zoom would be gone with it.
            if (!self)
                co_return;
            QImageReader reader(file);
            self->m_zoom->setImage(reader.read());
        }(self, cache, url.toString()),
        u"chat: preview image"_s);
}

void ChatImagePreviewPage::close()
{
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop();
}

QCoro::Task<> ChatImagePreviewPage::save()
{
    // A second click during a save ends here, as does a page that was given no save action.
    if (m_saving || !m_inputs.onSave)
        co_return;
    const QPointer<ChatImagePreviewPage> self = this;
    // Set before the first wait, so any later call already sees it; refresh() then disables the
    // button and shows the spinner.
    m_saving = true;
    refresh();
    std::exception_ptr failure;
    try {
        QCoro::Task<> saving = m_inputs.onSave();
        co_await std::move(saving);
    } catch (...) {
        // Kept for later so that the button is restored first, whether the save worked or not.
        failure = std::current_exception();
    }
    if (self) {
        self->m_saving = false;
        self->refresh();
    }
    // Thrown on even when the page is gone, so the failure still reaches whoever runs the task; it
    // lives in the coroutine's frame, not in the page.
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> ChatImagePreviewPage::report()
{
    if (!m_inputs.onReport)
        co_return;
    QCoro::Task<> reporting = m_inputs.onReport();
    // Nothing of the page is used after this wait, so no QPointer is needed, unlike in save().
    co_await std::move(reporting);
}

// Keeps the bar as wide as the page. Its height comes from the size hint: 44 for the buttons plus
// margins of 10 above and below, 64 in all.
void ChatImagePreviewPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The bar floats across the top of the picture.
    m_bar->setGeometry(0, 0, width(), m_bar->sizeHint().height());
    // The zoom view is a sibling in the same viewer, so the bar has to be on top to be seen and
    // clicked.
    m_bar->raise();
}

void ChatImagePreviewPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}
