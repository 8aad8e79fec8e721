#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVariantAnimation;

// Previous / next under the image, video and studio histories:
//
//     [ < Previous ]  12  Page 3  12  [ Next > ]
//
// The buttons share the free width equally. While loading, the forward button shows a
// progress indicator in place of its chevron and both buttons are disabled, whatever the
// can-go flags say. The buttons carry the keys given as their objectNames.
class HistoryPaginationBar : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryPaginationBar(QWidget *parent = nullptr);
    ~HistoryPaginationBar() override;

    int page() const { return m_page; }
    void setPage(int page);
    bool canGoBack() const { return m_canGoBack; }
    void setCanGoBack(bool canGoBack);
    bool canGoForward() const { return m_canGoForward; }
    void setCanGoForward(bool canGoForward);
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);

    void setBackKey(const QString &key);
    void setForwardKey(const QString &key);

    QPushButton *backButton() const { return m_back; }
    QPushButton *forwardButton() const { return m_forward; }
    QString pageText() const;

Q_SIGNALS:
    void backRequested();
    void forwardRequested();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void refreshIcons();
    void refreshForwardIcon();
    void updateSpinnerAnimation();

    int m_page = 1;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    bool m_loading = false;
    int m_spinnerAngle = 0;

    QPushButton *m_back = nullptr;
    QLabel *m_pageLabel = nullptr;
    QPushButton *m_forward = nullptr;
    QVariantAnimation *m_spinner = nullptr;
    // Showing refreshes the texts, which also starts the indicator when it can be seen.
    ScopeFollower m_scopes{this,
                           ScopeFollower::each([this] { refresh(); }, [this] { refreshIcons(); })};
};
