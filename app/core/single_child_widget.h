#pragma once

#include <QPointer>
#include <QWidget>

// A widget that wraps one child filling it: the form of the provider widgets (string table,
// theme, text scale) that the root places around each route's content.
class SingleChildWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SingleChildWidget(QWidget *parent = nullptr);

    // The wrapped content, reparented into this widget and filling it; the previous content
    // is deleted.
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

private:
    QPointer<QWidget> m_child;
};
