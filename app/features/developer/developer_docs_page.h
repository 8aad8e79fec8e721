#pragma once

#include "features/developer/developer_doc_detail_page.h"
#include "features/developer/docs/developer_doc_list_item.h"

#include "core/app_config.h"
#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

class DeveloperDocsGuideService;
class DeveloperDocsLoadState;
class DeveloperDocsLoadView;
class DeveloperDocsService;
class PageScaffold;

// The developer documentation: the list of documents as the sidebar groups them, each opened
// as a page of its own. With an initial slug it is that document alone and never loads the
// list. The documents' language follows the application's ("zh" or "en").
class DeveloperDocsPage : public QWidget
{
    Q_OBJECT

public:
    DeveloperDocsPage(const AppConfig &config,
                      DeveloperDocsService &docs,
                      DeveloperDocsGuideService &guide,
                      const QString &initialSlug = {},
                      QWidget *parent = nullptr);
    ~DeveloperDocsPage() override;

    // "zh" for a Chinese string table, "en" for any other.
    static QString docsLocale(const QWidget *widget);

    QString locale() const { return m_locale; }
    DeveloperDocsLoadState *state() const { return m_state; }
    // The document screen of an initial slug; none on the list.
    DeveloperDocDetailPage *initialDocument() const { return m_initialDocument; }

    QCoro::Task<> reload();
    void openDoc(const DeveloperDocListItem &item);
    QUrl webUrl(const QString &path) const;

private:
    void followLanguage();
    void refresh();
    QWidget *buildList();

    DeveloperDocDetailPage::Context m_context;
    DeveloperDocsLoadState *m_state = nullptr;
    DeveloperDocDetailPage *m_initialDocument = nullptr;
    QString m_locale;
    PageScaffold *m_scaffold = nullptr;
    DeveloperDocsLoadView *m_view = nullptr;
    bool m_textsChanged = false;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] {
                               m_textsChanged = true;
                               followLanguage();
                               refresh();
                           })};
};
