#pragma once

#include "core/json.h"
#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <optional>

class AiSharingController;
class PrivacyPolicyLink;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The settings page "Third-party data sharing list": whether AI data sharing is allowed, since
// when, the withdrawal, the AI, push-notification and sign-in recipients, and the full
// privacy policy. The consent state is loaded when the page opens and after a withdrawal.
class AiSharingPage : public QWidget
{
    Q_OBJECT

public:
    // The controller outlives the page.
    explicit AiSharingPage(AiSharingController &controller, QWidget *parent = nullptr);

    // "Allowed at: <full date> HH:mm" and its Chinese form, for a time in the local zone.
    static QString stampLine(bool chinese, bool revoked, const QDateTime &at);

private:
    QCoro::Task<> load();
    QCoro::Task<> revoke();
    void rebuild();

    AiSharingController &m_controller;
    std::optional<Json> m_state;
    bool m_loading = false;
    bool m_loadFailed = false;
    bool m_busy = false;
    bool m_failed = false;
    int m_loadGeneration = 0;
    QWidget *m_status = nullptr;
    QVBoxLayout *m_statusLayout = nullptr;
    QWidget *m_sections = nullptr;
    QWidget *m_progress = nullptr;
    PrivacyPolicyLink *m_policy = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { rebuild(); })};
};
