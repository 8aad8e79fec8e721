/*
 * Serves scaled pictures to item delegates without blocking a paint: image() returns a finished
 * picture or queues a load and returns a null image. A zero-interval timer then lets
 * startWaiting() start the newest requests, up to a limit, and run() gets the picture from memory
 * or the file cache and has it decoded on a pool thread. finish() stores the picture or the
 * failure, signals the rows that asked and restarts the timer. A new request checks pictures,
 * failures, running and waiting loads in that order, which keeps one key from being loaded twice
 * at once.
 */
#include "platform/delegate_image_loader.h"

#include "core/app_exception.h"
#include "core/detached_task.h"
#include "core/images/image_cache_exception.h"
#include "core/images/image_decoder.h"
#include "core/images/image_disk_cache_key.h"
#include "core/images/image_file_cache.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFile>
#include <QImageReader>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Fit = DelegateImageLoader::Fit;

struct Decoded
{
    QImage image;
    QString failure;
    // The entry's bytes hold no picture: it is deleted, so a later load fetches it again.
    bool brokenEntry = false;
};

// For a 400 x 200 image and a 100 x 100 target the ratios are 0.25 and 0.5: cover takes 0.5 and
// fills the target, contain takes 0.25 and stays inside it. The image must not be empty, since its
// sides are divisors.
qreal scaleFor(QSizeF image, QSizeF size, Fit fit)
{
    const qreal across = size.width() / image.width();
    const qreal down = size.height() / image.height();
    return fit == Fit::cover ? std::max(across, down) : std::min(across, down);
}

QImage fitted(const QImage &image, QSize size, Fit fit)
{
    // The result can be smaller than size in one direction, since nothing is padded: 400 x 200
    // into 100 x 100 gives 100 x 50.
    if (fit == Fit::contain)
        return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QImage covering =
        image.size() == size
            ? image
            : image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Cuts the middle out: a 200 x 100 picture for a 100 x 100 target loses 50 columns on each
    // side.
    return covering.copy(QRect(
        QPoint((covering.width() - size.width()) / 2, (covering.height() - size.height()) / 2),
        size));
}

// Raster pictures are decoded straight at about the size needed, which for JPEG skips most of
// the work; SVG is rendered whole and scaled like a decoded picture.
QImage decodeNear(const QByteArray &bytes, QSize size, Fit fit, const QString &label)
{
    if (ImageDecoder::looksLikeSvg(bytes))
        return ImageDecoder::decode(bytes, label);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // An invalid size means the reader cannot tell it before decoding; the picture is then read at
    // full size and fitted() does all the scaling.
    const QSize original = reader.size();
    if (original.isValid() && !original.isEmpty()) {
        const qreal scale = scaleFor(original, size, fit);
        if (scale < 1) {
            // Rounded up so that a covering picture does not fall short of the target: 301 x 200
            // for 100 x 100 is read at 151 x 100. Smaller pictures are not enlarged here but in
            // fitted().
            reader.setScaledSize(QSize(int(std::ceil(original.width() * scale)),
                                       int(std::ceil(original.height() * scale))));
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        throw ImageCacheException(u"The image "_s + label + u" could not be decoded: "_s +
                                  reader.errorString());
    }
    return image;
}

// Runs on a pool thread: reads nothing but its arguments.
Decoded decode(const QString &path, const QImage &full, QSize size, Fit fit, const QString &label)
{
    Decoded decoded;
    try {
        QImage image = full;
        if (image.isNull()) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                throw ImageCacheException(u"The image "_s + label + u" could not be read: "_s +
                                          file.errorString());
            }
            image = decodeNear(file.readAll(), size, fit, label);
        }
        image = fitted(image, size, fit);
        // These are the formats QPainter draws fastest on raster surfaces, so the conversion is
        // paid for on the pool thread and not in each paint.
        decoded.image = image.convertToFormat(
            image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    } catch (const AppException &error) {
        decoded.failure = error.message();
        // Only a load that went through the file can blame the entry; a picture handed over from
        // memory says nothing about it. Other exceptions, such as running out of memory, leave the
        // entry alone too.
        decoded.brokenEntry = full.isNull();
    } catch (const std::exception &error) {
        decoded.failure = QString::fromUtf8(error.what());
    }
    return decoded;
}

QFuture<Decoded> decodeInPool(QString path, QImage full, QSize size, Fit fit, QString label)
{
    // QPromise can only be moved, while a std::function needs a copyable callable, so the lambda
    // shares it through a pointer.
    auto promise = std::make_shared<QPromise<Decoded>>();
    QFuture<Decoded> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise,
                                          path = std::move(path),
                                          full = std::move(full),
                                          size,
                                          fit,
                                          label = std::move(label)] {
        promise->addResult(decode(path, full, size, fit, label));
        promise->finish();
    });
    return future;
}

} // namespace

DelegateImageLoader::DelegateImageLoader(ImageFileCache &cache, QObject *parent)
    : DelegateImageLoader(cache, Options(), parent)
{}

DelegateImageLoader::DelegateImageLoader(ImageFileCache &cache, Options options, QObject *parent)
    : QObject(parent)
    , m_cache(&cache)
    , m_options(options)
    , m_images(std::max<qsizetype>(1, options.maximumBytes))
    , m_failures(std::max(1, options.maximumFailures))
{
    // With interval 0 the timer fires once control is back in the event loop, so the requests of a
    // whole paint are queued before the newest are picked, and no load starts inside image().
    m_start.setSingleShot(true);
    m_start.setInterval(0);
    connect(&m_start, &QTimer::timeout, this, [this] { startWaiting(); });
}

DelegateImageLoader::~DelegateImageLoader() = default;

void DelegateImageLoader::setHeaders(HttpHeaders headers)
{
    // Headers are copied when a load starts: waiting loads get the new ones, running loads keep
    // the old.
    m_headers = std::move(headers);
}

QString DelegateImageLoader::keyOf(const QString &url, QSize size, Fit fit)
{
    // Size and fit belong to the key, so one picture shown at 64 x 48 and at 32 x 32 is two
    // entries, the first ending in "64x48c" when it covers.
    return ImageDiskCacheKey::identityOf(url) + u'\n' + QString::number(size.width()) + u'x' +
           QString::number(size.height()) + (fit == Fit::cover ? u'c' : u'f');
}

void DelegateImageLoader::addIndex(Load &load, const QPersistentModelIndex &index)
{
    // A request without a valid index adds nothing. A load whose list stays empty still runs;
    // startWaiting() skips only loads that had indices which have all become invalid.
    if (index.isValid() && !load.indices.contains(index))
        load.indices.append(index);
}

QImage DelegateImageLoader::image(const QString &url,
                                  QSize size,
                                  const QPersistentModelIndex &index,
                                  Fit fit)
{
    if (url.trimmed().isEmpty() || size.isEmpty() || !m_cache)
        return {};
    const QString key = keyOf(url, size, fit);
    if (const QImage *ready = m_images.object(key))
        return *ready;
    // A failed key is not loaded again while its failure is remembered, or every repaint would
    // start another attempt; clearFailures() permits a retry.
    if (m_failures.contains(key))
        return {};
    // Joins the load under way, so finish() signals this row as well.
    if (const auto running = m_running.find(key); running != m_running.end()) {
        if (index.isValid() && !running->contains(index))
            running->append(index);
        return {};
    }
    auto waiting = m_waiting.find(key);
    if (waiting == m_waiting.end())
        waiting = m_waiting.insert(key, Load{.url = url, .size = size, .fit = fit});
    else
        m_waitingOrder.erase(waiting->order);
    // Asking again moves the load to the newest end. Its old order entry was erased above, because
    // m_waiting and m_waitingOrder must hold the same keys.
    waiting->order = ++m_nextOrder;
    m_waitingOrder.emplace(waiting->order, key);
    addIndex(*waiting, index);
    // Drops the requests not asked for the longest, typically rows scrolled past: with a limit of
    // 2 and orders 5, 6 and 7 waiting, 5 goes. The limit is at least 1, so the request just made
    // survives. Dropped rows get no signal and queue again when they next call image().
    while (m_waitingOrder.size() > size_t(std::max(1, m_options.maximumWaiting))) {
        const auto oldest = m_waitingOrder.begin();
        m_waiting.remove(oldest->second);
        m_waitingOrder.erase(oldest);
    }
    if (!m_start.isActive())
        m_start.start();
    return {};
}

std::optional<QString> DelegateImageLoader::failure(const QString &url, QSize size, Fit fit) const
{
    // No value also covers a load that is still waiting or running, and one never asked for.
    if (const QString *message = m_failures.object(keyOf(url, size, fit)))
        return *message;
    return std::nullopt;
}

void DelegateImageLoader::clearFailures()
{
    m_failures.clear();
}

void DelegateImageLoader::clear()
{
    // Running loads are not stopped: they still store their result and signal their rows.
    // Remembered failures stay as well.
    m_images.clear();
    m_waiting.clear();
    m_waitingOrder.clear();
}

void DelegateImageLoader::startWaiting()
{
    // Both containers are read afresh on each pass, because a load that fails at once calls
    // finish() from within this loop.
    while (int(m_running.size()) < std::max(1, m_options.maximumLoads) && !m_waitingOrder.empty()) {
        const auto newest = std::prev(m_waitingOrder.end());
        const QString key = newest->second;
        m_waitingOrder.erase(newest);
        Load load = m_waiting.take(key);
        // Asked for by rows that are gone since: nobody is left to show it.
        if (!load.indices.isEmpty() &&
            std::none_of(load.indices.cbegin(),
                         load.indices.cend(),
                         [](const QPersistentModelIndex &index) { return index.isValid(); }))
            continue;
        // Registered before run() is called, since finish() takes the indices from here and may be
        // reached before run() returns.
        m_running.insert(key, load.indices);
        runDetached(run(key, std::move(load)), u"delegate image"_s);
    }
}

// The parameters are taken by value because the coroutine outlives the caller's variables once it
// suspends. Members are read only before the first co_await; afterwards the loader may be gone, so
// locals alone are used until alive has been checked.
QCoro::Task<> DelegateImageLoader::run(QString key, Load load)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    const QPointer<ImageFileCache> cache = m_cache;
    QString label = ImageDiskCacheKey::identityOf(load.url);
    Decoded decoded;
    try {
        if (!cache)
            throw ImageCacheException(u"The image cache of "_s + label + u" is gone."_s);
        // Already decoded whole for another view: only the scaling is left.
        QImage full = cache->memoryImages().find(label).value_or(QImage());
        QString path;
        if (full.isNull()) {
            QString url = load.url;
            HttpHeaders headers = m_headers;
            QCoro::Task<QString> download = cache->getFile(std::move(url), std::move(headers));
            path = co_await std::move(download);
        }
        QFuture<Decoded> work =
            decodeInPool(std::move(path), std::move(full), load.size, load.fit, label);
        decoded = co_await work;
    } catch (const AppException &error) {
        decoded.failure = error.message();
    } catch (const std::exception &error) {
        decoded.failure = QString::fromUtf8(error.what());
    }
    // Both outcomes arrive here, as the handlers above also run after a suspension, so this check
    // has to precede every further use of a member.
    if (!alive)
        co_return;
    if (decoded.brokenEntry && cache)
        cache->remove(load.url);
    finish(key, decoded.image, decoded.failure);
}

void DelegateImageLoader::finish(const QString &key, const QImage &image, const QString &failure)
{
    // Taking the entry frees a load slot and leaves a local list, so slots connected to the
    // signals below can call image() without disturbing the loop.
    const QList<QPersistentModelIndex> indices = m_running.take(key);
    QString message = failure;
    const qsizetype bytes = std::max<qsizetype>(1, image.sizeInBytes());
    // Kept or failed, never neither: a repaint must not ask again for what cannot be kept.
    if (message.isEmpty() && bytes > m_images.maxCost())
        message = u"The image is larger than the delegate image cache."_s;
    // QCache takes ownership and deletes an object at once if its cost exceeds the maximum, which
    // is why the size is compared first. The result is stored before the signals, so a repaint
    // they trigger finds it.
    if (message.isEmpty())
        m_images.insert(key, new QImage(image), bytes);
    else
        m_failures.insert(key, new QString(message));
    for (const QPersistentModelIndex &index : indices) {
        if (!index.isValid())
            continue;
        if (message.isEmpty())
            Q_EMIT imageReady(index);
        else
            Q_EMIT imageFailed(index, message);
    }
    // A slot is free now, and no paint may come along to start the timer for the loads still
    // waiting.
    if (!m_waitingOrder.empty() && !m_start.isActive())
        m_start.start();
}
