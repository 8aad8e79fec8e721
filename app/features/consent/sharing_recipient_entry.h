#pragma once

#include "core/json.h"
#include "platform/scope_follower.h"

#include <QWidget>

class PrivacyPolicyLink;
class QLabel;

// One recipient of shared data: its name and service, what is shared with it, why and how it
// is protected, its website and privacy policy, then a divider.
class SharingRecipientEntry : public QWidget
{
    Q_OBJECT

public:
    explicit SharingRecipientEntry(Json recipient, QWidget *parent = nullptr);

private:
    void refresh();

    Json m_recipient;
    QLabel *m_title = nullptr;
    QLabel *m_data = nullptr;
    QLabel *m_purpose = nullptr;
    QLabel *m_protection = nullptr;
    PrivacyPolicyLink *m_website = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
