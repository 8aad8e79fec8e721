#pragma once

#include "features/developer/guide/developer_docs_guide_model.h"

#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QList>
#include <QUrl>
#include <QWidget>

class AppStrings;
class DeveloperDocsGuideService;
class DeveloperDocsIntegrationGuideState;
class OutlinedCard;
class QBoxLayout;
class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedLayout;
class QTextEdit;
class QToolButton;
class QVBoxLayout;

// The integration guide below its documentation page: the gateway's models to pick from and
// the examples for the picked one, carrying the user's key masked. Side by side from 900 px,
// one above the other below. Loads when made; "Retry" loads again.
class DeveloperDocsIntegrationGuide : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSideBySideWidth = 900;
    static constexpr int kSelectorWidth = 280;
    static constexpr int kSplitGap = 16;

    DeveloperDocsIntegrationGuide(const QUrl &apiBase,
                                  DeveloperDocsGuideService &service,
                                  QWidget *parent = nullptr);
    ~DeveloperDocsIntegrationGuide() override;

    // The examples' tabs: ids and labels, in order.
    static const QList<std::pair<QString, QString>> &tabs();
    // The provider, the type and, from one token, the token figure.
    static QString modelSubtitle(const AppStrings &strings, const DeveloperDocsGuideModel &model);

    DeveloperDocsIntegrationGuideState &state() const { return *m_state; }
    bool isSideBySide() const;
    // The example of the current tab, as shown and copied.
    QString shownSnippet() const;

    QCoro::Task<> reload();
    // Puts text on the clipboard and says so while the guide is on screen.
    void copy(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildContent();
    void rebuildModels();
    void refresh();
    void refreshTexts();
    void refreshStyle();
    void followWidth();

    QUrl m_apiBase;
    DeveloperDocsIntegrationGuideState *m_state = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_progress = nullptr;
    QWidget *m_retryPane = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_content = nullptr;
    QBoxLayout *m_split = nullptr;
    OutlinedCard *m_selector = nullptr;
    QLabel *m_selectorTitle = nullptr;
    QVBoxLayout *m_modelColumn = nullptr;
    QLabel *m_noModels = nullptr;
    QList<QPushButton *> m_modelButtons;
    OutlinedCard *m_examples = nullptr;
    QLabel *m_exampleTitle = nullptr;
    QLabel *m_keyBox = nullptr;
    QLabel *m_modelTitle = nullptr;
    QButtonGroup *m_chips = nullptr;
    QToolButton *m_copy = nullptr;
    QTextEdit *m_snippet = nullptr;
    quint64 m_shownRevision = 0;
    ScopeFollower m_scopes{
        this, ScopeFollower::each([this] { refreshTexts(); }, [this] { refreshStyle(); })};
};
