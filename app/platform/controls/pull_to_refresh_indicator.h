#pragma once

#include <QWidget>

class CircularProgressIndicator;

// The disc of a pull to refresh: while the view is pulled, an arc that grows with the pull;
// once the refresh runs, the turning progress indicator. Shown and placed by PullToRefresh.
class PullToRefreshIndicator : public QWidget
{
    Q_OBJECT

public:
    // Sizes from the theme's spacing tokens; colours are read from the theme when painting.
    struct Style
    {
        int diameter;
        int spinnerSize;
        // Room around the disc for its shadow.
        int shadowMargin;
        qreal strokeWidth;
    };
    static const Style kStyle;

    explicit PullToRefreshIndicator(QWidget *parent = nullptr);

    // How far the pull has come towards a refresh, from 0 to 1.
    void setProgress(qreal progress);
    qreal progress() const { return m_progress; }
    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return m_refreshing; }

    // The disc, in this widget's coordinates.
    QRectF discRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CircularProgressIndicator *m_spinner;
    qreal m_progress = 0;
    bool m_refreshing = false;
};
