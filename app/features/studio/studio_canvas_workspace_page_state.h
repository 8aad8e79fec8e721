#pragma once

#include "features/studio/shared/studio_canvas.h"
#include "features/studio/shared/studio_canvas_graph.h"
#include "features/studio/shared/studio_canvas_node.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QObject>
#include <QPointF>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

class AppStrings;
class StudioService;

// The working copy of one canvas: its load, its edits and its save. Edits never change the
// graph in place; each builds new lists through copyWith, so the canvas record (and with it
// the lock version) stays the one loaded or last saved. Dialogs come through the functions the
// page sets.
class StudioCanvasWorkspacePageState : public QObject
{
    Q_OBJECT

public:
    struct NodeEditResult
    {
        QString title;
        QString content;
        bool remove = false;
    };

    struct Dialogs
    {
        // The editor's result, or none when it was closed.
        std::function<QCoro::Task<std::optional<NodeEditResult>>(StudioCanvasNode)> editNode;
        // The chosen source and target ids, or none when cancelled.
        std::function<QCoro::Task<std::optional<std::pair<QString, QString>>>(
            QList<StudioCanvasNode>)>
            chooseEdge;
        // True only when the user confirmed.
        std::function<QCoro::Task<bool>(StudioCanvasNode)> confirmDelete;
        std::function<QCoro::Task<bool>()> confirmDiscard;
        std::function<void()> close;
        std::function<void()> showSaved;
    };

    StudioCanvasWorkspacePageState(StudioCanvas canvas,
                                   StudioService &service,
                                   QObject *parent = nullptr);
    ~StudioCanvasWorkspacePageState() override;

    void setDialogs(Dialogs dialogs);
    void setStrings(const AppStrings &strings) { m_strings = &strings; }

    const StudioCanvas &canvas() const { return m_canvas; }
    const std::optional<StudioCanvasGraph> &graph() const { return m_graph; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool dirty() const { return m_dirty; }
    const std::optional<QString> &notice() const { return m_notice; }
    QString title() const;

    QCoro::Task<> load();
    QCoro::Task<> save();
    QCoro::Task<> addTextNode();
    QCoro::Task<> addEdge();
    QCoro::Task<> editNode(StudioCanvasNode node);
    QCoro::Task<> deleteNode(StudioCanvasNode node);
    QCoro::Task<> confirmPop();
    void moveNode(const QString &id, QPointF delta);
    void replaceNodes(QList<StudioCanvasNode> nodes);
    void clearNotice();
    // The failure's own message for a service failure, else the generic text.
    QString message(std::exception_ptr failure) const;

    // A new text node at the next free place, titled title.
    static StudioCanvasNode
    newTextNode(const QList<StudioCanvasNode> &nodes, const QString &id, const QString &title);
    // node with "title" and "content" replaced where they stand (appended when missing).
    static StudioCanvasNode
    edited(const StudioCanvasNode &node, const QString &title, const QString &content);

Q_SIGNALS:
    void changed();

private:
    void setGraph(StudioCanvasGraph graph);
    void touch();

    StudioCanvas m_canvas;
    StudioService &m_service;
    Dialogs m_dialogs;
    std::optional<StudioCanvasGraph> m_graph;
    bool m_loading = true;
    bool m_saving = false;
    bool m_dirty = false;
    const AppStrings *m_strings;
    std::optional<QString> m_notice;
    // Bumped by every accepted edit, so a save answered after a later edit keeps that edit.
    quint64 m_edits = 0;
    // Bumped by every save that starts, so a load answered after one is not applied.
    quint64 m_saves = 0;
    TaskOwner m_tasks;
};
