#pragma once

#include <QCoroTask>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class CachedNetworkImage;
class ImageFileCache;

// The small cover of a visual style: a 72 x 48 box with rounded corners that the picture
// fills (cropped), over the image cache of the nearest scope; an image-not-available symbol
// when it cannot be loaded. Decorative: hidden from screen readers, the label says it all.
class TavviStyleCover : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 72;
    static constexpr int kHeight = 48;

    // None when url is empty.
    static TavviStyleCover *create(const QString &url, QWidget *parent = nullptr);

    explicit TavviStyleCover(const QString &url, QWidget *parent = nullptr);

    // The same cover as an icon, for rows a delegate paints (the style select's menu): the
    // picture cropped and rounded, or the image-not-available symbol in symbolColor.
    static QCoro::Task<QIcon> icon(ImageFileCache &cache, QString url, QColor symbolColor);
    // Loads the icon of url once into covers (a member of context), over the image cache of
    // context's scope, and calls loaded when it is in; nothing for an empty url, one already
    // asked for, or without a cache.
    static void load(QWidget *context,
                     QHash<QString, QIcon> &covers,
                     const QString &url,
                     std::function<void()> loaded);

    CachedNetworkImage *image() const { return m_image; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<CachedNetworkImage> m_image;
};
