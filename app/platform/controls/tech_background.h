#pragma once

#include <QPointer>
#include <QWidget>

// The page background of the tech-styled pages (sign-in, onboarding) behind its child, in
// the theme's tech tokens.
class TechBackground : public QWidget
{
    Q_OBJECT

public:
    explicit TechBackground(QWidget *child = nullptr, QWidget *parent = nullptr);

    // Reparented into the background and filling it; the previous child is deleted.
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> m_child;
};
