#pragma once

#include <QWidget>

class ScopeFollower;

// A placeholder box with corners of radius 6 in the on-surface colour at 12 %. A width of
// -1 takes the full width it is given.
class DesktopSkeletonBlock : public QWidget
{
    Q_OBJECT

public:
    DesktopSkeletonBlock(int width, int height, QWidget *parent = nullptr);
    ~DesktopSkeletonBlock() override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_width;
    int m_height;
    std::unique_ptr<ScopeFollower> m_scopes;
};
