#pragma once

#include <QString>

#include <functional>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

struct WebEngineSurfaceOptions
{
    // The application's own scheme, registered with the engine before its first object
    // (WebEngineRuntime), whichever web view comes first.
    QString returnScheme;
    // Fails every request on the return scheme, for a page whose decision stops the callback
    // before it loads.
    bool refuseReturnScheme = false;
    // The page on the surface's profile, parented to the owner; a plain page when empty.
    std::function<QWebEnginePage *(QWebEngineProfile *profile)> makePage;
};

// The set-up every web view of the program shares: the process prepared for the engine, an
// off-the-record profile (no storage name, so nothing of a page stays on disk), its page and
// a view filling the owner, which must not have a layout yet. Keep it as a member of the
// owner: it removes the page before the profile, which the engine requires.
class WebEngineSurface
{
public:
    WebEngineSurface(QWidget *owner, const WebEngineSurfaceOptions &options);
    ~WebEngineSurface();

    WebEngineSurface(const WebEngineSurface &) = delete;
    WebEngineSurface &operator=(const WebEngineSurface &) = delete;

    QWebEngineProfile *profile() const { return m_profile; }
    QWebEnginePage *page() const { return m_page; }
    QWebEngineView *view() const { return m_view; }

private:
    QWebEngineProfile *m_profile = nullptr;
    QWebEnginePage *m_page = nullptr;
    QWebEngineView *m_view = nullptr;
};
