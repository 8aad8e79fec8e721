#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

// The web view of the captcha page, behind an interface so that tests can drive the page
// with navigations of their own. Before every navigation the view asks its decision.
class CaptchaWebView : public QWidget
{
    Q_OBJECT

public:
    // True lets the navigation go on; false stops it before anything is requested.
    using NavigationDecision = std::function<bool(const QUrl &url)>;

    explicit CaptchaWebView(QWidget *parent = nullptr);

    void setNavigationDecision(NavigationDecision decision);
    virtual void load(const QUrl &url) = 0;

Q_SIGNALS:
    void pageStarted();
    void progressChanged(int percent);
    void resourceError();

protected:
    bool allowsNavigation(const QUrl &url) const;

private:
    NavigationDecision m_decision;
};
