#pragma once

#include "features/studio/shared/tavvi/tavvi_job.h"

#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class CircularProgressIndicator;
class QPainter;
class TavviWorkspacePageState;

// The poster of a job's media in a card: the cached thumbnail fitted in a rounded area, with a
// play mark over anything that is not an image, or a placeholder without a job, while loading
// and when the poster is unavailable. A hidden job shows its notice instead. Tapping a poster
// with a job opens it.
class TavviMediaPoster : public QWidget
{
    Q_OBJECT

public:
    enum class Phase { empty, loading, image, failed, hidden };
    Q_ENUM(Phase)

    static constexpr int kHeight = 180;
    static constexpr int kDecodeWidth = 640;
    static constexpr int kPlayMark = 48;

    TavviMediaPoster(TavviWorkspacePageState &state,
                     const QString &keySuffix,
                     std::optional<TavviJob> job,
                     QWidget *parent = nullptr);

    void setOnOpen(std::function<void(const TavviJob &job)> onOpen);
    Phase phase() const { return m_phase; }
    bool playMarkShown() const;
    const QImage &image() const { return m_image; }

    // The bytes decoded at kDecodeWidth pixels wide; null when they are no image.
    static QImage decode(const QByteArray &bytes);
    // Fills widget as a rounded poster area; a non-null image is drawn fitted and centred in
    // it, and the painter stays clipped to the area.
    static void paintArea(QPainter &painter, const QWidget *widget, const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> load();
    void placeProgress();

    TavviWorkspacePageState &m_state;
    std::optional<TavviJob> m_job;
    std::function<void(const TavviJob &job)> m_onOpen;
    Phase m_phase = Phase::empty;
    QImage m_image;
    CircularProgressIndicator *m_progress = nullptr;
};
