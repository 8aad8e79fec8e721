#pragma once

#include <QWidget>

// The black box of the help video: as wide as it is given, as high as its aspect ratio asks,
// with one widget inside (the video, or a progress indicator in its centre).
class HelpVideoFrame : public QWidget
{
    Q_OBJECT

public:
    explicit HelpVideoFrame(QWidget *content, double aspectRatio, QWidget *parent = nullptr);

    // Width over height.
    void setAspectRatio(double aspectRatio);
    double aspectRatio() const { return m_aspect; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Not every layout between the frame and its scroll area asks for the height of a width,
    // so the frame holds its height itself.
    void followWidth();

    double m_aspect;
};
