#pragma once

#include "features/developer/support/support_navigation.h"

#include <QWidget>

#include <functional>
#include <memory>

class HelpCenterPageState;
class ModalSelectField;
class PageAppBar;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class ScopeFollower;

// The help centre: how-to videos and help articles in a language of the user's choosing, a
// search over the articles, and the ways to support tickets and the developer documentation.
// Its texts follow the chosen language, not necessarily the application's.
class HelpCenterPage : public QWidget
{
    Q_OBJECT

public:
    // support.copy is replaced by the page's own language; support.service and support.session
    // outlive the page.
    HelpCenterPage(SupportContext support,
                   std::function<void()> onOpenDocumentation,
                   QWidget *parent = nullptr);
    ~HelpCenterPage() override;

    HelpCenterPageState &state() const { return *m_state; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chooseLanguage(const QString &languageCode);
    void applyLanguage();
    void showLists();
    void showArticles();
    QCoro::Task<> openTickets(bool create);

    SupportContext m_support;
    std::function<void()> m_openDocumentation;
    HelpCenterPageState *m_state = nullptr;
    PageAppBar *m_appBar = nullptr;
    QLabel *m_intro = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_documentation = nullptr;
    QPushButton *m_tickets = nullptr;
    ModalSelectField *m_language = nullptr;
    QLabel *m_searchLabel = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QHBoxLayout *m_quickRow = nullptr;
    QHBoxLayout *m_categoryRow = nullptr;
    QButtonGroup *m_categories = nullptr;
    QLabel *m_videosHeading = nullptr;
    QVBoxLayout *m_videos = nullptr;
    QLabel *m_articlesHeading = nullptr;
    QVBoxLayout *m_articles = nullptr;
    // The guide cards' icons are drawn in the theme's colour.
    std::unique_ptr<ScopeFollower> m_scopes;
};
