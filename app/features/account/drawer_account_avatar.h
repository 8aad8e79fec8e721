#pragma once

#include <QPointer>
#include <QWidget>

class CachedNetworkImage;

// The user's photo in a circle on a light primary ground; under it, and in its place when
// there is no photo or it cannot be loaded, the label's first character upper-cased (a
// person icon for an empty label). Decorative: the page names the user beside it.
class DrawerAccountAvatar : public QWidget
{
    Q_OBJECT

public:
    DrawerAccountAvatar(int size, QWidget *parent = nullptr);

    void setContent(const QString &label, const QString &avatarUrl);
    // The character drawn in the circle; empty when the person icon is drawn.
    QString initial() const { return m_initial; }
    // True while a photo covers the circle.
    bool showsPhoto() const;

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size = 0;
    QString m_initial;
    QPointer<CachedNetworkImage> m_photo;
};
