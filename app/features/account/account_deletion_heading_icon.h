#pragma once

#include <QWidget>

// The 22 px line icon of a heading on the account deletion page, in the theme's colour of its
// role. Decorative: hidden from assistive technology by its heading.
class AccountDeletionHeadingIcon : public QWidget
{
    Q_OBJECT

public:
    enum class Glyph { warning, billing, workspaces, people, shield, organization, status };
    enum class Role { secondary, error, tertiary };

    AccountDeletionHeadingIcon(Glyph glyph, Role role, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Glyph m_glyph;
    Role m_role;
};
