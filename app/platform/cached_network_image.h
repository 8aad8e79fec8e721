#pragma once

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class CachedNetworkImageProvider;
class ImageFileCache;
class QPainter;

// Shows a remote picture through the image file cache, fitted into the widget's box. While
// it loads and after a failure the view shows what its builders make, or nothing.
class CachedNetworkImage : public QWidget
{
    Q_OBJECT

public:
    // How the image is scaled into the box; it is always centred and clipped to the box.
    enum class Fit {
        fill,      // stretched to the box
        contain,   // as large as fits whole
        cover,     // as small as covers the box
        fitWidth,  // the box's width
        fitHeight, // the box's height
        none,      // its own size
        scaleDown, // its own size, or contain when larger than the box
    };
    Q_ENUM(Fit)

    enum class State { empty, loading, loaded, failed };
    Q_ENUM(State)

    // Make a child widget laid over the whole box; the view owns and replaces it.
    using LoadingBuilder = std::function<QWidget *(QWidget *parent)>;
    using ErrorBuilder = std::function<QWidget *(QWidget *parent, const QString &message)>;
    // Paints over the drawn image (a border, a badge); synchronous tells whether the image
    // was already in memory when the URL was set, so no fade-in is wanted.
    using FramePainter =
        std::function<void(QPainter &painter, const QRect &imageRect, bool synchronous)>;

    // Over the cache of the nearest ImageCacheScope, found when the URL is set or, if the view
    // is not in a scope yet then, when it is shown.
    explicit CachedNetworkImage(QWidget *parent = nullptr);
    explicit CachedNetworkImage(ImageFileCache &cache, QWidget *parent = nullptr);
    ~CachedNetworkImage() override;

    // Loads at once; a result for an earlier URL is dropped when it arrives.
    void setUrl(const QString &url);
    const QString &url() const { return m_url; }
    void setFit(Fit fit);
    Fit fit() const { return m_fit; }
    void setLoadingBuilder(LoadingBuilder builder);
    void setErrorBuilder(ErrorBuilder builder);
    void setFramePainter(FramePainter painter);
    // Hidden from screen readers: for decorative pictures next to their own label.
    void setExcludeFromSemantics(bool excluded);
    bool excludesFromSemantics() const { return m_excludeFromSemantics; }

    State state() const { return m_state; }
    const QImage &image() const { return m_image; }
    const QString &errorMessage() const { return m_errorMessage; }
    // The box the image is drawn in, in widget coordinates (empty unless loaded).
    QRect imageRect() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void stateChanged(CachedNetworkImage::State state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> load(CachedNetworkImageProvider provider, quint64 generation);
    void apply(State state, QImage image = {}, QString message = {});
    void rebuildOverlay();
    static void installAccessibility();

    QPointer<ImageFileCache> m_cache;
    // Made over a scope's cache rather than one given.
    bool m_cacheFromScope = false;
    QString m_url;
    Fit m_fit = Fit::scaleDown;
    LoadingBuilder m_loadingBuilder;
    ErrorBuilder m_errorBuilder;
    FramePainter m_framePainter;
    bool m_excludeFromSemantics = false;
    State m_state = State::empty;
    QImage m_image;
    QString m_errorMessage;
    bool m_synchronous = false;
    // Bumped with every URL, so a late result of an earlier one is ignored.
    quint64 m_generation = 0;
    QPointer<QWidget> m_overlay;
};
