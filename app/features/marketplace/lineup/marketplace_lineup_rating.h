#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class ScopeFollower;

// Five 14-pixel stars in amber, the first `stars` filled; one label for screen readers.
class MarketplaceLineupRating : public QWidget
{
    Q_OBJECT

public:
    MarketplaceLineupRating(int stars, std::optional<QString> label, QWidget *parent = nullptr);
    ~MarketplaceLineupRating() override;

    int stars() const { return m_stars; }
    // Shade 300 in a dark theme, 800 in a light one.
    QColor starColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshTexts();

    int m_stars;
    std::optional<QString> m_label;
    std::unique_ptr<ScopeFollower> m_scopes;
};
