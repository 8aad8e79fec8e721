#pragma once

#include "features/auth/auth_glyphs.h"
#include "platform/scope_follower.h"

#include <QPushButton>

class QVariantAnimation;

// The main button of the sign-in and registration forms: a filled button with an icon that
// turns into a small spinner, with its busy label, while the action runs.
class AuthActionButton : public QPushButton
{
    Q_OBJECT

public:
    static constexpr int kIconSize = 18;

    AuthActionButton(AuthGlyphs::Glyph glyph, QWidget *parent = nullptr);

    void setLabels(const QString &idle, const QString &busy);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

private:
    void refresh();

    AuthGlyphs::Glyph m_glyph;
    QString m_idle;
    QString m_busyLabel;
    bool m_busy = false;
    int m_angle = 0;
    QVariantAnimation *m_spin = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { refresh(); })};
};
