#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class AuthSessionController;

// The page of the settings route. It follows the session controller: a signed-out user sees
// the signed-out settings, a signed-in one the page of the signed-in builder, and signing in
// or out while the route is open switches between them in place. The page is built when the
// route is first shown, inside the navigator, so it finds the window's scopes.
class DrawerSettingsRoutePage : public QWidget
{
    Q_OBJECT

public:
    // Each makes a fresh page under parent.
    using PageBuilder = std::function<QWidget *(QWidget *parent)>;

    DrawerSettingsRoutePage(AuthSessionController &session,
                            PageBuilder signedOut,
                            PageBuilder signedIn,
                            QWidget *parent = nullptr);

    // Null until the route was shown.
    QWidget *page() const { return m_page; }
    bool showsSignedIn() const { return m_page && m_pageSignedIn; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void follow();
    void build(bool signedIn);

    QPointer<AuthSessionController> m_session;
    PageBuilder m_signedOut;
    PageBuilder m_signedIn;
    QPointer<QWidget> m_page;
    bool m_pageSignedIn = false;
};
