/*
 * Turns a poster design into PNG bytes and writes them to a path the user picks. The awaiting
 * coroutine loads the raw asset bytes first; decoding, painting and encoding then run as one job
 * on Qt's global thread pool and come back through a QFuture. A failure caught in that job crosses
 * the threads as text and is thrown again as ReferralPosterException on the awaiting side. The
 * save location is asked for only once the PNG exists, so a failed render never gets as far as
 * asking.
 */
#include "features/referral/poster/referral_poster_export.h"

#include "features/referral/poster/referral_poster_design.h"
#include "features/referral/poster/referral_poster_exception.h"
#include "features/referral/poster/referral_poster_export_data.h"
#include "features/referral/poster/referral_poster_painter.h"
#include "features/referral/texts/referral_texts.h"

#include "core/atomic_file.h"
#include "platform/file_dialogs.h"

#include <QBuffer>
#include <QDir>
#include <QFuture>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThreadPool>

#include <qcorofuture.h>

#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Also used when the image itself could not be created, not only when the encoder fails.
const QString kEncodeFailure = u"Could not encode the promotion poster."_s;

// What the pool job hands back. A non-empty failure decides the outcome, and png is then not
// looked at.
struct Rendered
{
    QByteArray png;
    QString failure;
};

// Runs on the pool thread, where an escaping exception would reach no caller, so failures are
// turned into text here.
Rendered render(const ReferralPosterExportData &data,
                const ReferralPosterDesign &design,
                ReferralPosterAssets::Bytes bytes)
{
    Rendered rendered;
    try {
        // The assets, the image and the encoder's buffer all end with this scope.
        const ReferralPosterAssets assets = ReferralPosterAssets::decode(std::move(bytes));
        QImage image = renderReferralPosterImage(data, design, assets);
        rendered.png = encodeReferralPosterPng(image);
        // The encoder reports failure by an empty array rather than by throwing, so it gets its
        // text here.
        if (rendered.png.isEmpty())
            rendered.failure = kEncodeFailure;
    } catch (const AppException &error) {
        rendered.failure = error.message();
    } catch (const std::exception &error) {
        rendered.failure = QString::fromUtf8(error.what());
    }
    return rendered;
}

// Takes its inputs by value: the worker needs them for as long as it runs, whatever becomes of the
// caller.
QFuture<Rendered> renderInPool(ReferralPosterExportData data,
                               ReferralPosterDesign design,
                               ReferralPosterAssets::Bytes bytes)
{
    // A QPromise can only be moved; behind a shared pointer the closure that holds it stays
    // copyable.
    auto promise = std::make_shared<QPromise<Rendered>>();
    QFuture<Rendered> future = promise->future();
    promise->start();
    // The closure's captures are const, but what this pointer points to is not, so the job can
    // still move the bytes out.
    auto input = std::make_shared<
        std::tuple<ReferralPosterExportData, ReferralPosterDesign, ReferralPosterAssets::Bytes>>(
        std::move(data), std::move(design), std::move(bytes));
    QThreadPool::globalInstance()->start([promise, input] {
        auto &[data, design, bytes] = *input;
        promise->addResult(render(data, design, std::move(bytes)));
        // Finishing is what completes the future; adding the result alone does not.
        promise->finish();
    });
    return future;
}

// Its parameters are copies in the coroutine frame, so they outlast the call that starts the
// dialog.
QCoro::Task<std::optional<QString>>
askForPosterLocation(QPointer<QWidget> context, bool nativeDialog, QString suggestedName)
{
    // The window may have been destroyed while the poster was rendered; that ends the save like a
    // cancelled dialog.
    if (context.isNull())
        co_return std::nullopt;
    FileDialogOptions options;
    options.nameFilters = {ReferralTexts::of(context).posterPngFileType() + u" (*.png)"_s};
    options.suggestedName = std::move(suggestedName);
    options.defaultSuffix = u"png"_s;
    // A picture belongs with the user's pictures, not in whatever folder the program started.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // A pictures folder that is configured but missing on disk gives way to the home folder.
    options.directory = QDir(pictures).exists()
                            ? pictures
                            : QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    options.objectName = u"referral-poster-save-dialog"_s;
    options.nativeDialog = nativeDialog;
    QCoro::Task<std::optional<QString>> dialog = FileDialogs::saveFile(context, options);
    co_return co_await std::move(dialog);
}

} // namespace

QImage renderReferralPosterImage(const ReferralPosterExportData &data,
                                 const ReferralPosterDesign &design,
                                 const ReferralPosterAssets &assets)
{
    // Opaque: the background covers the canvas with opaque colours, and the PNG writer takes
    // this format without a converted copy.
    QImage image(design.width, design.height, QImage::Format_RGB32);
    // An invalid size or a failed allocation yields a null image, on which a painter cannot draw.
    if (image.isNull())
        throw ReferralPosterException(kEncodeFailure);
    // 72 dpi, as the poster's text is set for.
    image.setDotsPerMeterX(2835);
    // 2835 dots per metre × 0.0254 is about 72 per inch, so one point of font size is one pixel.
    image.setDotsPerMeterY(2835);
    // A new QImage's pixels are uninitialised until they are filled.
    image.fill(Qt::black);
    QPainter canvas(&image);
    ReferralPosterPainter(data, design, assets).paint(canvas);
    // The return value is made before the locals are destroyed, so the painter has to let go of
    // the image here.
    canvas.end();
    return image;
}

// Returns an empty array on failure; callers have to check for it.
QByteArray encodeReferralPosterPng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    // The format is named because a buffer has no file suffix to take it from.
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return {};
    buffer.close();
    return png;
}

QCoro::Task<QByteArray> generateReferralPosterPng(ReferralPosterExportData data,
                                                  ReferralPosterAssetLoader loader,
                                                  ReferralPosterDesign design)
{
    QCoro::Task<ReferralPosterAssets::Bytes> loading = ReferralPosterAssets::load(design, loader);
    ReferralPosterAssets::Bytes bytes = co_await std::move(loading);
    // The design may be moved only now: loading used it until the await above finished.
    QFuture<Rendered> rendering =
        renderInPool(std::move(data), std::move(design), std::move(bytes));
    const Rendered rendered = co_await rendering;
    if (!rendered.failure.isEmpty())
        throw ReferralPosterException(rendered.failure);
    co_return rendered.png;
}

QCoro::Task<std::optional<QString>> saveReferralPosterPng(ReferralPosterExportData data,
                                                          ReferralPosterAssetLoader loader,
                                                          ReferralPosterDesign design,
                                                          ReferralPosterSaveLocation location)
{
    // Has to be read before data is moved into the rendering below.
    const QString suggested = safeReferralPosterFilename(data.fileName);
    QCoro::Task<QByteArray> rendering =
        generateReferralPosterPng(std::move(data), std::move(loader), std::move(design));
    const QByteArray png = co_await std::move(rendering);
    QCoro::Task<std::optional<QString>> asking = location(suggested);
    const std::optional<QString> path = co_await std::move(asking);
    // An empty path counts as cancelled too.
    if (!path || path->isEmpty())
        co_return std::nullopt;
    QString error;
    if (!writeFileAtomically(*path, png, &error))
        throw ReferralPosterException(error);
    co_return path;
}

ReferralPosterSaveLocation referralPosterSaveDialog(QWidget *context, bool nativeDialog)
{
    // The closure only forwards: a coroutine lambda's captures would die with the closure.
    return [guard = QPointer<QWidget>(context), nativeDialog](QString suggestedName) {
        return askForPosterLocation(guard, nativeDialog, std::move(suggestedName));
    };
}

// The hyphens are collapsed last because the first two steps can leave several side by side: "My:
// poster?  v2" becomes "My- poster-  v2", then "My--poster--v2", then "My-poster-v2", and is
// returned as "My-poster-v2.png".
QString safeReferralPosterFilename(const QString &name)
{
    static const QRegularExpression reserved(uR"([\\/:*?"<>|]+)"_s);
    static const QRegularExpression spaces(uR"(\s+)"_s);
    static const QRegularExpression hyphens(u"-+"_s);
    QString safe = name;
    safe.replace(reserved, u"-"_s);
    safe.replace(spaces, u"-"_s);
    safe.replace(hyphens, u"-"_s);
    while (safe.startsWith(u'-'))
        safe.remove(0, 1);
    while (safe.endsWith(u'-'))
        safe.chop(1);
    if (safe.isEmpty())
        return u"referral-poster.png"_s;
    // Compared in lower case, so "Poster.PNG" keeps its suffix and gets no second one.
    if (!safe.toLower().endsWith(u".png"))
        safe += u".png"_s;
    return safe;
}
