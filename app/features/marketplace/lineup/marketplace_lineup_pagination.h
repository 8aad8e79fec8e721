#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class ScopeFollower;

// Previous, "Page n of m" and next, centred in a band under the grid; wraps when narrow.
class MarketplaceLineupPagination : public QWidget
{
    Q_OBJECT

public:
    using PageChanged = std::function<void(int page)>;

    // page is zero-based.
    MarketplaceLineupPagination(int page,
                                int pageCount,
                                PageChanged onPageChanged,
                                QWidget *parent = nullptr);
    ~MarketplaceLineupPagination() override;

    void setPage(int page, int pageCount);
    int page() const { return m_page; }
    int pageCount() const { return m_pageCount; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshTexts();
    void refreshStyle();
    // Lays the three items out in centred lines for width; returns the height used.
    int arrange(int width, bool apply) const;

    int m_page;
    int m_pageCount;
    PageChanged m_onPageChanged;
    QPushButton *m_previous = nullptr;
    QLabel *m_label = nullptr;
    QPushButton *m_next = nullptr;
    std::unique_ptr<ScopeFollower> m_scopes;
};
