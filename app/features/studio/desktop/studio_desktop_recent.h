#pragma once

#include "platform/scope_follower.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;
class StudioDesktopCardGrid;

// The "Recent creations" section: its header with the "New story" button, an error line, the
// card grid (or the empty state in an outlined card) and the page bar, at most 520 wide.
// Takes ownership of every view it is given.
class StudioDesktopRecent : public QWidget
{
    Q_OBJECT

public:
    struct Parts
    {
        QList<QWidget *> cards;
        std::function<void()> onCreate;
        QWidget *emptyState = nullptr;
        QWidget *error = nullptr;
        QWidget *pagination = nullptr;
    };

    static constexpr int kPaginationWidth = 520;

    explicit StudioDesktopRecent(Parts parts, QWidget *parent = nullptr);

    StudioDesktopCardGrid *grid() const { return m_grid; }
    QPushButton *createButton() const { return m_create; }
    // Whether the header's two parts stand on two lines.
    bool headerWrapped() const { return m_headerWrapped; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshTexts();
    void refreshStyle();
    void fitHeader(int width);

    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QPushButton *m_create = nullptr;
    QBoxLayout *m_header = nullptr;
    StudioDesktopCardGrid *m_grid = nullptr;
    bool m_headerWrapped = false;
    ScopeFollower m_scopes{
        this, ScopeFollower::each([this] { refreshTexts(); }, [this] { refreshStyle(); })};
};
