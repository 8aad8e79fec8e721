#pragma once

#include "platform/scope_follower.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

// How a model provider's logo is drawn: an icon of the provider icon set, or a letter badge.
struct ChatProviderLogoStyle
{
    QString badge;
    // The logo's accessibility label is name + " logo".
    QString name;
    std::optional<QString> iconSlug;
    QColor background;
    QColor foreground;
    std::optional<QColor> border;

    // The style of a provider key, trimmed and lower-cased; unknown keys get a grey dot badge.
    static ChatProviderLogoStyle of(const QString &providerKey);
};

// The address of a provider icon: host + "/@lobehub/icons-static-svg@latest/icons/" + slug.
QString providerIconUrl(const QString &host, const QString &slug);

// A provider's logo in a size x size box: the icon through the image cache (tinted white in
// the dark theme), nothing while it loads and the letter badge when it fails or there is no
// icon; the badge without any request.
class ChatProviderGlyph : public QWidget
{
    Q_OBJECT

public:
    ChatProviderGlyph(int size, QWidget *parent = nullptr);

    void setProvider(const QString &providerKey, const QString &iconHost);
    bool showsBadge() const { return m_badge; }
    const ChatProviderLogoStyle &logoStyle() const { return m_style; }

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load(const QString &url);

    int m_size = 20;
    ChatProviderLogoStyle m_style;
    QString m_url;
    QByteArray m_svg;
    bool m_badge = true;
    quint64 m_generation = 0;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { update(); })};
};
