/*
 * Declares a pill widget whose label, icon and colour are fixed at construction, while its font
 * follows the theme.
 */
#pragma once

#include "platform/controls/glyph_icon.h"

#include <QColor>
#include <QString>
#include <QWidget>

class ScopeFollower;

// A pill with an icon and a short label, both in the status colour.
class MarketplaceLineupStatus : public QWidget
{
    Q_OBJECT

public:
    MarketplaceLineupStatus(QString label,
                            GlyphIcon::Draw icon,
                            QColor color,
                            QWidget *parent = nullptr);
    // Defined in the source file, because unique_ptr needs the complete ScopeFollower to delete
    // it.
    ~MarketplaceLineupStatus() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    // Also the accessible name, so it stays whole when the painted text is elided.
    QString m_label;
    GlyphIcon::Draw m_icon;
    QColor m_color;
    std::unique_ptr<ScopeFollower> m_scopes;
};
