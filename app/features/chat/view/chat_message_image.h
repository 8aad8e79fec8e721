#pragma once

#include "platform/scope_follower.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>

#include <functional>

class CachedNetworkImage;

// One image of a message, 260 wide and at most 360 high: a data URI's bytes drawn at once,
// an http(s) address through the image cache, anything else a placeholder that reads nothing.
// A button: activating it opens the image.
class ChatMessageImage : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kWidth = 260;
    static constexpr int kPlaceholderHeight = 180;
    static constexpr int kMaxHeight = 360;

    explicit ChatMessageImage(QWidget *parent = nullptr);

    // A new address clears the loaded report.
    void setUri(const QString &uri);
    const QString &uri() const { return m_uri; }
    bool isLoaded() const { return !m_image.isNull() || m_networkLoaded; }
    // Once per address, after the frame that shows it.
    void setOnLoaded(std::function<void()> callback) { m_onLoaded = std::move(callback); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void reportLoaded();

    QString m_uri;
    QImage m_image;
    bool m_networkLoaded = false;
    bool m_reported = false;
    QPointer<CachedNetworkImage> m_network;
    std::function<void()> m_onLoaded;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { update(); })};
};
