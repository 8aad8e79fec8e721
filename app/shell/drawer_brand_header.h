#pragma once

#include "platform/controls/tech_panel.h"
#include "platform/scope_follower.h"

// The head of the signed-out drawer: the brand icon in a small square tinted with the
// primary colour, and beside it the title and the subtitle, each on one line cut with an
// ellipsis, on a tech panel.
class DrawerBrandHeader : public TechPanel
{
    Q_OBJECT

public:
    static constexpr int kIconBox = 40;
    static constexpr int kIconSize = 22;

    explicit DrawerBrandHeader(QWidget *parent = nullptr);

    // The texts in the table now in scope.
    QString title() const;
    QString subtitle() const;

private:
    void refreshTexts();

    QWidget *m_content = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshTexts(); })};
};
