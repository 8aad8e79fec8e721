#pragma once

#include "features/developer/developer_docs_integration_guide.h"
#include "features/developer/docs/developer_doc_list_item.h"

#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class DeveloperDocsGuideService;

class DeveloperDocsLoadState;
class DeveloperDocsLoadView;
class DeveloperDocsService;
class PageScaffold;
class QPropertyAnimation;
class QScrollArea;

// One documentation page: breadcrumb, the fallback note, its contents, the Markdown body,
// the integration guide where the page asks for it, and the previous and next pages. Loads
// once when made; a pull or the retry loads it again.
class DeveloperDocDetailPage : public QWidget
{
    Q_OBJECT

public:
    // What every page opened from this one shares.
    struct Context
    {
        QUrl apiBase;
        DeveloperDocsService *docs = nullptr;
        DeveloperDocsGuideService *guide = nullptr;
    };
    // Which document, in which language, and where "Open in browser" leads. An initial page
    // (opened directly at a slug) takes its title from the string table.
    struct Target
    {
        QString title;
        QString locale;
        QString slug;
        QUrl webUrl;
        bool initial = false;
    };

    static constexpr int kScrollToTopMs = 220;

    DeveloperDocDetailPage(Context context, Target target, QWidget *parent = nullptr);
    ~DeveloperDocDetailPage() override;

    const Target &target() const { return m_target; }
    QString title() const;
    DeveloperDocsLoadState &state() const { return *m_state; }
    QScrollArea *scrollArea() const;
    // The guide below a page that asks for it; none elsewhere.
    DeveloperDocsIntegrationGuide *guide() const { return m_guide; }

    QCoro::Task<> reload();
    // Documentation paths open here as a new page, anything else in the browser.
    void openMarkdownLink(const QUrl &link);
    void openRelatedDoc(const DeveloperDocListItem &item);
    // Back to the top of the page, animated unless motion is reduced.
    void scrollToHeading();

private:
    void refresh();
    QWidget *buildContent();

    Context m_context;
    Target m_target;
    DeveloperDocsLoadState *m_state = nullptr;
    PageScaffold *m_scaffold = nullptr;
    DeveloperDocsLoadView *m_view = nullptr;
    QPointer<QPropertyAnimation> m_scrollAnimation;
    QPointer<DeveloperDocsIntegrationGuide> m_guide;
    bool m_textsChanged = false;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] {
                               m_textsChanged = true;
                               refresh();
                           })};
};
