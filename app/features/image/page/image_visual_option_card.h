#pragma once

#include "platform/cached_network_image.h"
#include "platform/scope_follower.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>

// One tile of a catalogue: its preview picture covering the tile, the label over a darkening
// gradient, and when chosen a check badge (round for single choice, square for several) and a
// primary border. A checkable button: the section acts on toggled and then shows the state.
class ImageVisualOptionCard : public QAbstractButton
{
    Q_OBJECT

public:
    struct Style
    {
        qreal radius = 12;
        qreal border = 1;
        qreal selectedBorder = 3;
        qreal badge = 22;
        qreal badgeInset = 8;
        qreal labelPadding = 8;
    };

    ImageVisualOptionCard(const QString &label,
                          const QString &imageUrl,
                          bool multiple,
                          bool showLabel,
                          QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    const QString &imageUrl() const { return m_url; }
    bool multiple() const { return m_multiple; }
    CachedNetworkImage *image() const { return m_image; }
    void setLabel(const QString &label);
    // Sets the chosen state without acting on it.
    void showChecked(bool checked);

    QSize sizeHint() const override { return {160, 136}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void startImage();
    const QPixmap &scaledImage();

    QString m_label;
    QString m_url;
    QPixmap m_scaled;
    QSize m_scaledFor;
    bool m_multiple = false;
    bool m_showLabel = true;
    QPointer<CachedNetworkImage> m_image;
    Style m_style;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { update(); })};
};
