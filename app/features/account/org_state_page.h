#pragma once

#include "platform/controls/state_page_body.h"
#include "platform/desktop/page_scaffold.h"

#include <functional>
#include <optional>

class OrgErrorStateView;
class OrgInlineErrorView;
class QListView;

// The frame the organisation pages share: the app bar over a body that shows the sign-in
// prompt, the progress, a failure that fills the page, or the page's content, over which a
// failure keeps what was loaded.
class OrgStatePage : public PageScaffold
{
    Q_OBJECT

public:
    ~OrgStatePage() override;

protected:
    struct Names
    {
        // The failure that fills the page.
        QString error;
        // The progress indicator.
        QString progress;
    };

    // retry reloads from either failure.
    OrgStatePage(const Names &names,
                 std::function<void()> signIn,
                 std::function<void()> retry,
                 QWidget *parent);

    // The content shown once loaded; it places inlineError() where it wants it.
    void setContent(QWidget *content);
    OrgInlineErrorView *inlineError() const { return m_inlineError; }
    // Shows what facts call for, a failure with error or else fallback; an empty answer is
    // the content with nothing in it. True when the content shows.
    bool showState(const StatePageBody::Facts &facts,
                   const std::optional<QString> &error,
                   const QString &fallback = {});

    // A list of painted cards as wide as its viewport.
    static QListView *cardList(const QString &name);

private:
    StatePageBody *m_body = nullptr;
    OrgErrorStateView *m_errorView = nullptr;
    OrgInlineErrorView *m_inlineError = nullptr;
};
