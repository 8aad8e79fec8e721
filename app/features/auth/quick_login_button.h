#pragma once

#include "core/auth/quick_login_provider.h"

#include <QPushButton>

class QLabel;

// A full-width outlined button of quick login: the provider's 20 x 20 logo and the label,
// aligned to the start. The Apple and GitHub logos take the text colour; Google's keeps its
// own colours. The logo fades to 38 % while the button is disabled.
class QuickLoginButton : public QPushButton
{
    Q_OBJECT

public:
    static constexpr int kIconSize = 20;
    static constexpr int kMinimumHeight = 44;

    explicit QuickLoginButton(QuickLoginProvider provider, QWidget *parent = nullptr);

    QuickLoginProvider provider() const { return m_provider; }
    // "Google", "Apple", "GitHub".
    static QString displayName(QuickLoginProvider provider);
    static QString assetPath(QuickLoginProvider provider);

    void setLabel(const QString &label);
    QString label() const;
    QWidget *iconWidget() const { return m_icon; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QuickLoginProvider m_provider;
    QWidget *m_icon = nullptr;
    QLabel *m_label = nullptr;
};
