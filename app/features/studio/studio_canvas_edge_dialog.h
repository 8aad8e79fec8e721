#pragma once

#include "features/studio/shared/studio_canvas_node.h"

#include <QList>
#include <QWidget>

class ModalSelectField;
class QPushButton;

// The choice of a new edge's source and target among the nodes, the first two preselected.
// "Add" closes it with the two ids as a QStringList and is disabled while they are the same.
class StudioCanvasEdgeDialog : public QWidget
{
    Q_OBJECT

public:
    StudioCanvasEdgeDialog(const QList<StudioCanvasNode> &nodes,
                           QWidget *context,
                           QWidget *parent = nullptr);

    ModalSelectField *sourceField() const { return m_source; }
    ModalSelectField *targetField() const { return m_target; }
    QPushButton *addButton() const { return m_add; }
    void choose(const QString &source, const QString &target);

private:
    void refresh();

    ModalSelectField *m_source = nullptr;
    ModalSelectField *m_target = nullptr;
    QPushButton *m_add = nullptr;
};
