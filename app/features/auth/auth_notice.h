#pragma once

#include "features/auth/auth_glyphs.h"
#include "platform/scope_follower.h"

#include <QColor>
#include <QWidget>

class QLabel;

// A message of the sign-in and registration pages: a rounded box tinted with its colour,
// the icon in that colour at the top left and the message wrapping beside it.
class AuthNotice : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kIconSize = 18;

    AuthNotice(const QString &message,
               AuthGlyphs::Glyph icon,
               const QColor &color,
               QWidget *parent = nullptr);

    QString message() const;
    void setMessage(const QString &message);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshFont();

    QLabel *m_label = nullptr;
    QWidget *m_icon = nullptr;
    AuthGlyphs::Glyph m_glyph;
    QColor m_color;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { refreshFont(); })};
};
