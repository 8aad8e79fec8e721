#pragma once

#include "core/http/http_headers.h"
#include "core/task_owner.h"

#include <QCache>
#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

#include <map>
#include <optional>

class ImageFileCache;

// Thumbnails for item delegates: a painted list asks for the picture of an index at the size it
// draws, gets it at once when it is in memory, and is told which index to repaint when it
// arrives. Files come through the application's image file cache; decoding and scaling run off
// the event-loop thread, and only the scaled images are kept, least recently used dropped first.
//
// One load per URL and size whoever asks. Loads wait in a short queue taken newest first: what
// was painted last is what is on screen, and the oldest waiting loads are dropped once the
// queue is full, so scrolling through thousands of items fetches what stops on screen. A
// failure is reported once and not tried again until clearFailures().
//
//     const QImage image = m_images.image(url, rect.size() * dpr, index);
//     connect(&m_images, &DelegateImageLoader::imageReady, view,
//             [view](const QPersistentModelIndex &index) { view->update(index); });
class DelegateImageLoader : public QObject
{
    Q_OBJECT

public:
    // How the picture fills the size asked for.
    enum class Fit {
        cover,   // scaled to cover it and cut to it exactly
        contain, // scaled to fit inside it whole
    };
    Q_ENUM(Fit)

    struct Options
    {
        // The scaled images kept, by their size in memory: room for a few screens of them.
        qsizetype maximumBytes = 48 * 1024 * 1024;
        // Loads running at once (downloads and decodes).
        int maximumLoads = 6;
        // Loads waiting to start; the oldest is dropped when one more comes. Keep it above the
        // number of items a view shows at once, as a dropped load waits for its next paint.
        int maximumWaiting = 256;
        // Failures remembered, so a painted failure asks no more; the oldest is forgotten.
        int maximumFailures = 1024;
    };

    DelegateImageLoader(ImageFileCache &cache, QObject *parent = nullptr);
    DelegateImageLoader(ImageFileCache &cache, Options options, QObject *parent = nullptr);
    ~DelegateImageLoader() override;

    // Sent with every download; the cache keeps session headers to the API's own origin.
    void setHeaders(HttpHeaders headers);

    // The picture at url scaled to size (device pixels) when it is in memory, else a null image
    // and a load for index, which imageReady or imageFailed names when it ends. Cheap enough to
    // call on every paint.
    QImage
    image(const QString &url, QSize size, const QPersistentModelIndex &index, Fit fit = Fit::cover);
    // The message of the last load of url at size when it failed and is still remembered.
    std::optional<QString> failure(const QString &url, QSize size, Fit fit = Fit::cover) const;
    // Lets failed pictures load again on their next paint.
    void clearFailures();
    // Drops the scaled images and the waiting loads; running loads still land.
    void clear();

    int cachedCount() const { return m_images.count(); }
    qsizetype cachedBytes() const { return m_images.totalCost(); }
    int waitingCount() const { return int(m_waiting.size()); }
    int runningCount() const { return int(m_running.size()); }

Q_SIGNALS:
    void imageReady(const QPersistentModelIndex &index);
    void imageFailed(const QPersistentModelIndex &index, const QString &message);

private:
    struct Load
    {
        QString url;
        QSize size;
        Fit fit = Fit::cover;
        QList<QPersistentModelIndex> indices;
        // Place in the waiting queue: higher is newer.
        quint64 order = 0;
    };

    static QString keyOf(const QString &url, QSize size, Fit fit);
    static void addIndex(Load &load, const QPersistentModelIndex &index);

    void startWaiting();
    QCoro::Task<> run(QString key, Load load);
    void finish(const QString &key, const QImage &image, const QString &failure);

    QPointer<ImageFileCache> m_cache;
    Options m_options;
    HttpHeaders m_headers;
    QCache<QString, QImage> m_images;
    QCache<QString, QString> m_failures;
    QHash<QString, Load> m_waiting;
    std::map<quint64, QString> m_waitingOrder;
    quint64 m_nextOrder = 0;
    QHash<QString, QList<QPersistentModelIndex>> m_running;
    // Starts the waiting loads once the paint that asked for them is over.
    QTimer m_start;
    TaskOwner m_tasks;
};
