#pragma once

#include <QPointer>
#include <QWidget>

// Around the whole application content: a click anywhere below it outside the text field
// being edited takes the focus from that field, so its editing ends. What was clicked then
// takes the focus as usual, if it takes focus at all.
class KeyboardDismissBoundary : public QWidget
{
    Q_OBJECT

public:
    explicit KeyboardDismissBoundary(QWidget *child = nullptr, QWidget *parent = nullptr);
    ~KeyboardDismissBoundary() override;

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    // Line edits, text edits and spin boxes that accept typing.
    static bool isEditableText(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_child;
};
