#pragma once

#include <QString>
#include <QWidget>

class MarketplaceLineupLookFollower;
class QLabel;
class ScopeFollower;

// The card's first row: its number in a badge of the card's accent, and the category in upper
// case at the end side.
class MarketplaceLineupHeader : public QWidget
{
    Q_OBJECT

public:
    MarketplaceLineupHeader(qint64 index, QString category, QWidget *parent = nullptr);
    ~MarketplaceLineupHeader() override;

    // index + 1, at least two digits.
    static QString badgeText(qint64 index);
    QSize sizeHint() const override;
    QRect badgeRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshStyle();
    void elide();

    QString m_badge;
    QString m_category;
    QLabel *m_categoryLabel = nullptr;
    std::unique_ptr<ScopeFollower> m_scopes;
    MarketplaceLineupLookFollower *m_look = nullptr;
};
