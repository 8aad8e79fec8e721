#pragma once

#include "features/marketplace/page/marketplace_filter.h"

#include <QList>
#include <QWidget>

class MarketplaceFilterChip;
class QBoxLayout;
class ScopeFollower;
class QLineEdit;
class QToolButton;

// The search field and the four tabs in one card: in one row from 760 times the text scale,
// the field above the chips when narrower. A chip pressed while chosen chooses it again.
class MarketplaceFilters : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kOneRowFrom = 760;

    explicit MarketplaceFilters(QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QToolButton *clearButton() const { return m_clear; }
    MarketplaceFilterChip *chip(MarketplaceFilter filter) const;
    void setFilter(MarketplaceFilter filter);
    bool isOneRow() const { return m_oneRow; }
    static bool isOneRowFor(int width, qreal textScale);

Q_SIGNALS:
    void queryChanged(const QString &query);
    void filterSelected(MarketplaceFilter filter);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();
    void refreshTexts();

    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QList<std::pair<MarketplaceFilter, MarketplaceFilterChip *>> m_chips;
    QWidget *m_chipRow = nullptr;
    QBoxLayout *m_layout = nullptr;
    bool m_oneRow = true;
    std::unique_ptr<ScopeFollower> m_scopes;
};
