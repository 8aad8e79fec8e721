#pragma once

#include "features/storage/storage_usage.h"

#include "platform/scope_follower.h"

#include <QFrame>

#include <optional>

class QLabel;
class StorageUsageBar;

// How much of the organisation's storage is used: the title with the plan, a bar, the used
// and total amounts and the percentage; or a notice while the usage cannot be read.
class StorageUsageCard : public QFrame
{
    Q_OBJECT

public:
    explicit StorageUsageCard(QWidget *parent = nullptr);

    void setUsage(const std::optional<StorageUsage> &usage, bool loading, bool failed);

    QString amountText() const;
    QString percentText() const;
    bool percentShown() const;
    double barValue() const;
    bool barOverLimit() const;
    bool unavailableShown() const;

private:
    void refresh();
    void refreshStyle();

    std::optional<StorageUsage> m_usage;
    bool m_loading = false;
    bool m_failed = false;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_plan = nullptr;
    QLabel *m_unavailable = nullptr;
    StorageUsageBar *m_bar = nullptr;
    QLabel *m_amount = nullptr;
    QLabel *m_percent = nullptr;
    ScopeFollower m_scopes{this,
                           ScopeFollower::each([this] { refresh(); }, [this] { refreshStyle(); })};
};
