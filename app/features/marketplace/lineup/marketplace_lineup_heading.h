#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class ScopeFollower;

// The card's name (wrapping, no line limit) with an optional trailing view, its summary when
// there is one, and further detail views below.
class MarketplaceLineupHeading : public QWidget
{
    Q_OBJECT

public:
    MarketplaceLineupHeading(QString name,
                             QString summary,
                             QWidget *trailing = nullptr,
                             QList<QWidget *> details = {},
                             QWidget *parent = nullptr);
    ~MarketplaceLineupHeading() override;

private:
    void refreshStyle();

    QLabel *m_name = nullptr;
    QLabel *m_summary = nullptr;
    std::unique_ptr<ScopeFollower> m_scopes;
};
