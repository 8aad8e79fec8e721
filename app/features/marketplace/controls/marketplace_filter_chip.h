#pragma once

#include "platform/controls/glyph_icon.h"

#include <QAbstractButton>

#include <optional>

class ScopeFollower;

// A checkable chip of the marketplace's filters: a rounded outline at rest, the secondary
// container while selected, an optional glyph before the label. Acts through toggled, so a
// click, the space key and an assistive toggle do the same.
// Not the platform's ChoiceChip: this one lays a hover and a pressed layer over itself, marks
// focus on its outline, greys its ink when disabled and paints a drawn icon, where ChoiceChip
// fills with the surface, rings focus inside and veils itself when disabled.
class MarketplaceFilterChip : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kHeight = 32;
    static constexpr int kIconSize = 18;

    explicit MarketplaceFilterChip(const QString &text,
                                   std::optional<GlyphIcon::Draw> icon = std::nullopt,
                                   QWidget *parent = nullptr);
    ~MarketplaceFilterChip() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::optional<GlyphIcon::Draw> m_icon;
    bool m_hovered = false;
    std::unique_ptr<ScopeFollower> m_scopes;
};
