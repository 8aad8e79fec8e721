#pragma once

#include "features/marketplace/catalog/marketplace_app.h"

#include <QList>
#include <QWidget>

class QLabel;

// The catalogue's head: a backdrop, the marketplace's line and three counters (every app,
// the running ones, the managed ones).
class MarketplaceHero : public QWidget
{
    Q_OBJECT

public:
    explicit MarketplaceHero(QWidget *parent = nullptr);

    // apps: every loaded app, not the filtered ones; desktopAppCount: the panel's entries.
    void setCounts(const QList<MarketplaceApp> &apps, qsizetype desktopAppCount);
    static std::array<qsizetype, 3> countsOf(const QList<MarketplaceApp> &apps,
                                             qsizetype desktopAppCount);

private:
    void refreshTexts();

    QLabel *m_text = nullptr;
    std::array<QLabel *, 3> m_values{};
    std::array<QLabel *, 3> m_labels{};
};
