#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The quota records of an organisation's members as the service sends them. Amounts are US
// dollars (fields ending in Usd), storage in gigabytes, percentages on a 0..100 scale that
// may exceed 100. Where two keys are read, the second counts only when the first is missing
// or null.

enum class MemberQuotaStatus { active, frozen };

// Frozen for exactly "frozen", active for anything else.
MemberQuotaStatus memberQuotaStatusFromJson(const Json &value);
QString memberQuotaStatusWireValue(MemberQuotaStatus status);

// A JSON number, or a text that parses as one; none for anything else.
std::optional<double> orgNumberValue(const Json *value);

struct OrgQuotaCycle
{
    QString cycleStart;
    QString cycleEnd;

    static OrgQuotaCycle fromJson(const Json &json);
};

struct OrgQuota
{
    std::optional<OrgQuotaCycle> cycle;
    std::optional<double> usedUsd;
    std::optional<double> totalUsd;

    static OrgQuota fromJson(const Json &json);
};

struct MemberQuotaConfig
{
    static constexpr double kDefaultAlertThresholdPct = 80;

    std::optional<double> quotaUsd;
    bool hardCap = false;
    std::optional<double> computeQuotaUsd;
    bool computeHardCap = false;
    std::optional<double> storageQuotaGb;
    bool storageHardCap = false;
    MemberQuotaStatus status = MemberQuotaStatus::active;
    QStringList tags;
    double alertThresholdPct = kDefaultAlertThresholdPct;

    static MemberQuotaConfig fromJson(const Json &json);
};

struct MemberQuotaMember
{
    QString userId;
    std::optional<QString> role;
    std::optional<QString> email;
    std::optional<QString> displayName;
    double usedUsd = 0;
    double computeUsd = 0;
    std::optional<double> pct;
    std::optional<double> computePct;
    std::optional<MemberQuotaConfig> config;

    // The trimmed display name, else the trimmed e-mail, else the user id (maybe empty).
    QString label() const;
    bool isFrozen() const { return config && config->status == MemberQuotaStatus::frozen; }
    double alertThresholdPct() const
    {
        return config ? config->alertThresholdPct : MemberQuotaConfig::kDefaultAlertThresholdPct;
    }

    static MemberQuotaMember fromJson(const Json &json);
};

struct MemberQuotaSnapshot
{
    std::optional<OrgQuota> quota;
    QList<MemberQuotaMember> members;
};

// The body of a quota change. Limits are JSON numbers so that an integer stays an integer;
// none is sent as null (no limit). The alert threshold is never sent.
struct MemberQuotaUpdate
{
    std::optional<Json> quotaUsd;
    bool hardCap = false;
    std::optional<Json> computeQuotaUsd;
    bool computeHardCap = false;
    std::optional<Json> storageQuotaGb;
    bool storageHardCap = false;
    MemberQuotaStatus status = MemberQuotaStatus::active;
    QStringList tags;

    // Exactly eight keys, in the order the service documents.
    Json toJson() const;
};
