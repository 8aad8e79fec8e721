/*
 * Fills a chat draft with attachments, either picked in a dialog or pasted from the clipboard.
 * Both paths end in attach, which merges the new items into the chat's list and enforces the count
 * limit. The picking and pasting coroutines raise a flag before they wait and test the page, the
 * draft and the guard again afterwards, because these may change while a dialog is open or the
 * clipboard is read. Exceptions that they do not turn into a notice are kept until the flag is
 * lowered and then thrown on.
 */
#include "core/js_reg_exp.h"
#include "core/platform_channel_exception.h"
#include "features/dev_agent/dev_agent_texts.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/project_workspace.h"
#include "platform/desktop/app_toast.h"
#include "platform/file_dialogs.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The last non-empty component, so "a/b/" names "b"; the path itself when there is none ("/").
QString folderName(const QString &path)
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? path : parts.last();
}

// With no "/" lastIndexOf gives -1, so mid(0) returns the whole path; "a/b.txt" gives 1 and mid(2)
// returns "b.txt".
QString fileName(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Never waits itself; it is a coroutine so that it has the same type as the m_readClipboardImage
// hook it stands in for.
QCoro::Task<std::optional<QByteArray>> systemClipboardImage()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        co_return std::nullopt;
    // PNG data offered as such goes on unchanged; any other image is encoded as PNG.
    if (data->hasFormat(u"image/png"_s))
        co_return data->data(u"image/png"_s);
    if (!data->hasImage())
        co_return std::nullopt;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    QByteArray bytes;
    // The buffer writes straight into bytes, so the encoded image is there once save succeeds.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        co_return std::nullopt;
    co_return bytes;
}

} // namespace

QString AiDevelopmentPageState::attachmentLabel(DevelopmentAttachmentKind kind) const
{
    // With no default label a compiler can warn when a new kind has no case; the return below
    // serves values outside the enumerators.
    switch (kind) {
    case DevelopmentAttachmentKind::file:
        return texts().attachmentFiles();
    case DevelopmentAttachmentKind::image:
        return texts().attachmentImages();
    case DevelopmentAttachmentKind::folder:
        return texts().attachmentFolder();
    }
    return {};
}

// Judges by the end of the name and does not read the file: "photo.jpeg" passes, "photo.png.txt"
// does not.
bool AiDevelopmentPageState::hasImageExtension(const QString &name)
{
    static const JsRegExp kImageExtension(u"\\.(png|jpe?g|webp|gif)$", true);
    return kImageExtension.test(name);
}

void AiDevelopmentPageState::attachmentError(const QString &text)
{
    AppToast::show(m_viewContext, text);
}

// Takes all the attachments or none: the merge is done on a copy, and the draft changes only if
// the result fits the limit. Returns false after showing the notice, so that callers can leave the
// mention text in place. The chat must not be null.
bool AiDevelopmentPageState::attach(const std::shared_ptr<ProjectWorkspace> &chat,
                                    const QList<DevelopmentAttachment> &attachments)
{
    QList<DevelopmentAttachment> merged = chat->attachments;
    for (const DevelopmentAttachment &attachment : attachments) {
        // The search runs on the merged list, so a path repeated within one batch is also caught.
        // A known path is replaced where it stands: 2 items plus 3 new ones, one of them known,
        // make 4.
        auto known = std::find_if(merged.begin(), merged.end(), [&attachment](const auto &item) {
            return item.path == attachment.path;
        });
        if (known != merged.end())
            *known = attachment;
        else
            merged.append(attachment);
    }
    // Counted after duplicates are merged; exactly kAttachmentLimit items are still accepted.
    if (merged.size() > kAttachmentLimit) {
        attachmentError(texts().attachmentCountLimit());
        return false;
    }
    chat->attachments = std::move(merged);
    rebuild();
    return true;
}

// The m_pickAttachments hook, when set, replaces the dialogs. A folder dialog closed without a
// choice gives an empty list, which addAttachments takes as nothing to attach.
QCoro::Task<QStringList> AiDevelopmentPageState::pick(DevelopmentAttachmentKind kind,
                                                      QString folder)
{
    if (m_pickAttachments) {
        QCoro::Task<QStringList> picking = m_pickAttachments(kind, folder);
        QStringList paths = co_await std::move(picking);
        co_return paths;
    }
    FileDialogOptions options;
    options.directory = folder;
    if (kind == DevelopmentAttachmentKind::folder) {
        const std::optional<QString> chosen =
            co_await FileDialogs::chooseFolder(m_viewContext, options);
        co_return chosen ? QStringList{*chosen} : QStringList{};
    }
    if (kind == DevelopmentAttachmentKind::image)
        options.nameFilters = {
            texts().attachmentImages() +
            u" (*.png *.jpg *.jpeg *.webp *.gif *.PNG *.JPG *.JPEG *.WEBP *.GIF)"_s};
    QStringList chosen = co_await FileDialogs::openFiles(m_viewContext, options);
    co_return chosen;
}

QCoro::Task<> AiDevelopmentPageState::addAttachments(DevelopmentAttachmentKind kind)
{
    // The coroutine takes its mention by value, so this local may go out of scope before the task
    // ends.
    const std::optional<MentionText> none;
    return addAttachments(kind, none);
}

QCoro::Task<> AiDevelopmentPageState::addAttachments(DevelopmentAttachmentKind kind,
                                                     std::optional<MentionText> mention)
{
    // Held across the wait, so the picks go to the chat that was current at the start, not to
    // whatever workspace() returns later.
    const std::shared_ptr<ProjectWorkspace> chat = workspace();
    if (!sameAccount() || m_attaching || m_busy || !chat || chat->busy || !m_projectPath)
        co_return;
    // Copied before the wait, since m_projectPath may change while the dialog is open.
    const QString folder = *m_projectPath;
    const TaskOwner::Guard guard = m_tasks.guard();
    // While m_attaching is set, another pick returns at the check above and onDraftChanged opens
    // no mention.
    setAttaching(true);
    std::exception_ptr failure;
    try {
        QCoro::Task<QStringList> picking = pick(kind, folder);
        const QStringList paths = co_await std::move(picking);
        // Everything that held before the dialog is tested again; an empty list leaves the draft
        // as it was.
        if (guard && !m_disposed && canEditDraft(chat) && !paths.isEmpty()) {
            QList<DevelopmentAttachment> picked;
            for (const QString &path : paths) {
                DevelopmentAttachment attachment;
                attachment.path = path;
                if (kind == DevelopmentAttachmentKind::folder) {
                    attachment.name = folderName(path);
                    attachment.kind = kind;
                } else {
                    attachment.name = fileName(path);
                    // The extension turns a file pick into an image; a pick made as an image stays
                    // one whatever its extension.
                    attachment.kind = hasImageExtension(attachment.name)
                                          ? DevelopmentAttachmentKind::image
                                          : kind;
                }
                picked.append(attachment);
            }
            // The "@" text goes only when the draft is still as the mention row left it.
            if (attach(chat, picked) && mention && chat->draftValue() == mention->value)
                removeMention(chat, mention->value, mention->start);
        }
    } catch (const PlatformChannelException &) {
        if (guard && !m_disposed && canEditDraft(chat))
            attachmentError(texts().filePickerFailed());
    } catch (...) {
        // Kept rather than thrown here, so that the attaching flag is lowered first; otherwise
        // later picks would stay blocked.
        failure = std::current_exception();
    }
    if (guard && !m_disposed)
        setAttaching(false);
    if (failure)
        std::rethrow_exception(failure);
}

// Wraps pasteIntoDraft with the m_pasting flag, which keeps two pastes from overlapping, and
// lowers the flag on failure too before the exception goes on.
QCoro::Task<> AiDevelopmentPageState::pasteAttachment(std::shared_ptr<ProjectWorkspace> chat,
                                                      std::function<void()> fallback)
{
    if (!canEditDraft(chat) || m_pasting)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    setPasting(true);
    std::exception_ptr failure;
    try {
        QCoro::Task<> pasting = pasteIntoDraft(guard, chat, std::move(fallback));
        co_await std::move(pasting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (guard && !m_disposed)
        setPasting(false);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> AiDevelopmentPageState::pasteIntoDraft(TaskOwner::Guard guard,
                                                     std::shared_ptr<ProjectWorkspace> chat,
                                                     std::function<void()> fallback)
{
    std::optional<QByteArray> image;
    try {
        QCoro::Task<std::optional<QByteArray>> reading =
            m_readClipboardImage ? m_readClipboardImage() : systemClipboardImage();
        image = co_await std::move(reading);
    } catch (const std::exception &) {
        // A clipboard that cannot be read pastes its text.
        image.reset();
    }
    // Tested before the fallback as well, so that text is not pasted into a draft that can no
    // longer be edited.
    if (!guard || m_disposed || !canEditDraft(chat))
        co_return;
    if (!image || image->isEmpty()) {
        if (fallback)
            fallback();
        co_return;
    }
    // Adds up the bytes held by the draft's attachments; those without bytes, such as picked
    // files, count as 0.
    qint64 pasted = 0;
    for (const DevelopmentAttachment &attachment : std::as_const(chat->attachments))
        pasted += attachment.bytes ? attachment.bytes->size() : 0;
    const qint64 size = image->size();
    if (size > kPastedImagesLimit || size + pasted > kPastedImagesLimit) {
        attachmentError(texts().pastedImagesSizeLimit());
        co_return;
    }
    // Counted for the page, not per chat, and used up even if attach then refuses the image.
    const int number = ++m_pasteCount;
    DevelopmentAttachment attachment;
    // A made-up path serves as the key: attach replaces items with equal paths, so a fresh number,
    // as in "clipboard:1" and "clipboard:2", keeps both images.
    attachment.path = u"clipboard:"_s + QString::number(number);
    attachment.name = texts().pastedImageName(number);
    attachment.kind = DevelopmentAttachmentKind::image;
    attachment.bytes = std::move(image);
    attach(chat, {attachment});
}

// Keeps the text in m_error as page state, unlike attachmentError, which shows a passing toast.
void AiDevelopmentPageState::showError(const QString &text)
{
    m_error = text;
    rebuild();
}
