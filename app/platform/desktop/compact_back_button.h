#pragma once

#include "platform/scope_follower.h"

#include <QAbstractButton>
#include <QSize>

// The look of compact back buttons: the chrome's title strip and lifted page bars.
struct CompactBackButtonStyle
{
    int iconSize = 18;
    QSize minimumSize{32, 28};

    static const CompactBackButtonStyle &standard();
};

// A chevron-only back button, sized to its style with no padding; the tooltip and accessible
// name are the back label of the strings in scope.
class CompactBackButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CompactBackButton(
        QWidget *parent = nullptr,
        const CompactBackButtonStyle &style = CompactBackButtonStyle::standard());

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void refreshTexts();

    const CompactBackButtonStyle &m_style;
    bool m_hovered = false;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshTexts(); })};
};
