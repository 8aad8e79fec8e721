#pragma once

#include <QAbstractButton>
#include <QString>

class CachedNetworkImage;

// The picture of one library image: the whole width, 180 logical pixels high, scaled to fit,
// with an image-not-available symbol when it cannot be loaded. It is a button named after the
// image, so a click, the keyboard and a screen reader's press all open it.
class TavviLibraryPicture : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kHeight = 180;

    explicit TavviLibraryPicture(QWidget *parent = nullptr);

    // Loads url when it differs from the one shown.
    void setPicture(const QString &url, const QString &name);
    CachedNetworkImage *image() const { return m_image; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CachedNetworkImage *m_image = nullptr;
};
