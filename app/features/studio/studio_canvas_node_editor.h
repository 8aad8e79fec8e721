#pragma once

#include "features/studio/shared/studio_canvas_node.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The editor of one canvas node's title and content. It closes with a QVariantMap holding
// "title", "content" and "delete", or without a value when closed.
class StudioCanvasNodeEditor : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTitleLimit = 160;

    explicit StudioCanvasNodeEditor(const StudioCanvasNode &node,
                                    QWidget *context,
                                    QWidget *parent = nullptr);

    QLineEdit *titleField() const { return m_title; }
    QPlainTextEdit *contentField() const { return m_content; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *deleteButton() const { return m_delete; }

private:
    void apply();

    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_delete = nullptr;
};
