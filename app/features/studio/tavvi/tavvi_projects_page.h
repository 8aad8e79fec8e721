#pragma once

#include "features/studio/shared/tavvi/tavvi_project.h"
#include "features/studio/shared/tavvi/tavvi_session.h"

#include "platform/desktop/page_scaffold.h"
#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QHash>
#include <QIcon>
#include <QPointer>

#include <memory>
#include <optional>

class AuthSessionController;
class CircularProgressIndicator;
class CountedTextField;
class CreateTavviProjectPageState;
class ModalSelectField;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;
class TavviDesktopProjects;
class TavviProjectCardModel;
class TavviProjectCardView;
class TavviProjectsPageState;
class TavviService;

// The entry of the short-drama studio: the projects of the account's organisation page by
// page, with the status rows of the list, opening a project's workspace and creating one.
class TavviProjectsPage : public PageScaffold
{
    Q_OBJECT

public:
    TavviProjectsPage(std::shared_ptr<TavviService> service,
                      AuthSessionController &controller,
                      QWidget *parent = nullptr);
    ~TavviProjectsPage() override;

    TavviProjectsPageState &state() const { return *m_state; }
    TavviProjectCardModel *cards() const { return m_model; }
    TavviProjectCardView *cardView() const { return m_cardView; }

private:
    void refresh();
    QCoro::Task<> pushWorkspace(TavviProject project, TavviSession session);

    TavviProjectsPageState *m_state = nullptr;
    QToolButton *m_refresh = nullptr;
    TavviDesktopProjects *m_layout = nullptr;
    QWidget *m_loading = nullptr;
    CircularProgressIndicator *m_ring = nullptr;
    QLabel *m_signIn = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_retry = nullptr;
    QLabel *m_readOnly = nullptr;
    QLabel *m_empty = nullptr;
    TavviProjectCardModel *m_model = nullptr;
    TavviProjectCardView *m_cardView = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_more = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};

// The creation page of a short-drama project for the organisation of session: the form while
// the account and organisation are those it was opened for, else only the changed-account
// notice. It closes with the created project; while a creation runs it cannot be left.
class CreateTavviProjectPage : public PageScaffold
{
    Q_OBJECT

public:
    CreateTavviProjectPage(std::shared_ptr<TavviService> service,
                           TavviSession session,
                           AuthSessionController &controller,
                           QWidget *parent = nullptr);
    ~CreateTavviProjectPage() override;

    // Pushes the page on context's navigator; the created project, or none when left.
    static QCoro::Task<std::optional<TavviProject>> open(QWidget *context,
                                                         std::shared_ptr<TavviService> service,
                                                         TavviSession session,
                                                         AuthSessionController &controller);

    CreateTavviProjectPageState &state() const { return *m_state; }

private:
    void refresh();
    void fillFields();
    void submit();
    void loadStyleCover(const QString &url);

    CreateTavviProjectPageState *m_state = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_form = nullptr;
    QLabel *m_notice = nullptr;
    CountedTextField *m_title = nullptr;
    CountedTextField *m_script = nullptr;
    QPushButton *m_import = nullptr;
    ModalSelectField *m_style = nullptr;
    ModalSelectField *m_ratio = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_submit = nullptr;
    CircularProgressIndicator *m_submitRing = nullptr;
    bool m_filling = false;
    // Style covers by address; a null icon while its load runs.
    QHash<QString, QIcon> m_styleCovers;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
