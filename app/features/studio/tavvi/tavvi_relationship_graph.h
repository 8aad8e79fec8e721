#pragma once

#include "features/studio/tavvi/tavvi_graph_painter.h"
#include "features/studio/tavvi/tavvi_share.h"

#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class TavviGraphArea;
class TavviGraphTransform;

// The relationship graph of a project: a zoom toolbar, a hint for dense graphs and the
// zoomable, pannable graph area, with an export of the whole graph as a PNG.
class TavviRelationshipGraph : public QWidget
{
    Q_OBJECT

public:
    using Edges = QList<TavviRelationshipEdge>;

    explicit TavviRelationshipGraph(QWidget *parent = nullptr);
    ~TavviRelationshipGraph() override;

    // The owner's new inputs; a new focus resets zoom and pan.
    void setGraph(std::shared_ptr<const TavviGraphNames> nodes,
                  std::shared_ptr<const Edges> edges,
                  std::optional<QString> focus);

    TavviGraphTransform *transform() const { return m_transform; }
    TavviGraphArea *area() const { return m_area; }
    bool exporting() const { return m_exporting; }
    // The current build's painter.
    TavviGraphPainter painter() const;

    // Exports the whole graph as a PNG through the save dialog.
    QCoro::Task<> exportPng();

    // The square image the export saves: two pixels per scene unit, within 960 to 3072.
    static int exportSide(qreal extent);
    static QImage exportImage(const TavviGraphPainter &painter);
    static std::optional<QByteArray> encodePng(const QImage &image);

    // For tests: where the save dialog and the error toast go.
    void setSaveDialog(TavviSaveDialog dialog) { m_saveDialog = std::move(dialog); }
    void setErrorSink(std::function<void(const QWidget *, const QString &)> sink)
    {
        m_errorSink = std::move(sink);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void refreshToolbar();
    void refreshTexts();
    void fitArea();

    std::shared_ptr<const TavviGraphNames> m_nodes;
    std::shared_ptr<const Edges> m_edges;
    std::optional<QString> m_focus;
    TavviGraphTransform *m_transform = nullptr;
    bool m_exporting = false;
    TavviSaveDialog m_saveDialog;
    std::function<void(const QWidget *, const QString &)> m_errorSink;
    QPointer<QWidget> m_window;

    QToolButton *m_zoomOut = nullptr;
    QToolButton *m_zoomIn = nullptr;
    QToolButton *m_reset = nullptr;
    QPushButton *m_export = nullptr;
    QLabel *m_hint = nullptr;
    TavviGraphArea *m_area = nullptr;
    ScopeFollower m_scopes;
};
