#pragma once

#include "features/marketplace/lineup/marketplace_lineup_look.h"

#include "core/images/cached_network_image_provider.h"
#include "core/images/image_file_cache.h"
#include "core/task_owner.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVariantAnimation;
class ScopeFollower;

// One card of the lineup: content above, actions at the bottom, a 1-pixel outline with square
// corners, and an accent bar along the top that grows while the pointer rests on the card or
// focus is inside it. The accent comes from the logo's first frame; pieces inside read the
// card's look through MarketplaceLineupLook::of.
class MarketplaceLineupCard : public QWidget
{
    Q_OBJECT

public:
    MarketplaceLineupCard(std::optional<CachedNetworkImageProvider> logo,
                          QWidget *content,
                          QWidget *actions,
                          QWidget *parent = nullptr);
    ~MarketplaceLineupCard() override;

    // Equal providers are one image load: the accent is kept.
    void setLogo(std::optional<CachedNetworkImageProvider> logo);
    const std::optional<CachedNetworkImageProvider> &logo() const { return m_logo; }

    bool isHovered() const { return m_hovered; }
    bool hasFocusWithin() const { return m_focusWithin; }
    bool isActive() const { return m_hovered || m_focusWithin; }
    // The logo's colour; none until analysed, without a logo and after a failure.
    const std::optional<QColor> &logoAccent() const { return m_accent; }
    MarketplaceLineupLook look() const;
    // 0 inactive to 1 active.
    qreal barProgress() const { return m_barProgress; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void lookChanged();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class AccentBar;

    QCoro::Task<> analyseLogo(CachedNetworkImageProvider logo, TaskOwner::Ticket ticket);
    void followLogo();
    void setHovered(bool hovered);
    void followFocus();
    void activeChanged();
    void refreshStyle();

    std::optional<CachedNetworkImageProvider> m_logo;
    std::optional<QColor> m_accent;
    bool m_hovered = false;
    bool m_focusWithin = false;
    qreal m_barProgress = 0;
    QWidget *m_bar = nullptr;
    QVariantAnimation *m_barAnimation = nullptr;
    TaskOwner m_tasks;
    std::unique_ptr<ScopeFollower> m_scopes;
};
