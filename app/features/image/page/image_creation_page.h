#pragma once

#include "features/image/page/image_creation_page_state.h"

#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class DesktopSectionTab;
class ImageEditorCard;
class ImageResultsCard;
class PageAppBar;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

// The image studio: sign-in while nobody is signed in, a spinner during the first load, then
// the scenario rail beside a column (at most 920 px) of the introduction, message cards, the
// scenario's description, the editor and the results. A view over its ImageCreationPageState,
// which it makes from its inputs and closes when it goes.
class ImageCreationPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxColumn = 920;

    ImageCreationPage(ImageCreationPageState::Inputs inputs,
                      std::function<void()> openLogin,
                      QWidget *parent = nullptr);
    ~ImageCreationPage() override;

    ImageCreationPageState &state() const { return *m_state; }
    QScrollArea *scrollArea() const { return m_scroll; }

private:
    void refresh();
    void refreshTexts();
    QWidget *buildLoginRequired();
    QWidget *buildSignedInBody();

    std::unique_ptr<ImageCreationPageState> m_state;
    std::function<void()> m_openLogin;
    PageAppBar *m_bar = nullptr;
    QPushButton *m_history = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_login = nullptr;
    QLabel *m_loginTitle = nullptr;
    QPushButton *m_loginButton = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_signedIn = nullptr;
    QScrollArea *m_scroll = nullptr;
    QList<DesktopSectionTab *> m_tabs;
    QLabel *m_railHeading = nullptr;
    QLabel *m_intro = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_readOnly = nullptr;
    QLabel *m_description = nullptr;
    ImageEditorCard *m_editor = nullptr;
    ImageResultsCard *m_results = nullptr;
    bool m_firstLoadDone = false;
    QMetaObject::Connection m_toastConnection;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
