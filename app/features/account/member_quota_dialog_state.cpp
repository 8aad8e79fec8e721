/*
 * Holds the editable copy of one member's limits, checks it and turns it into the
 * MemberQuotaUpdate given to the save action. The LLM and compute limits are edited as credits and
 * converted back to USD on the way out, while storage stays in GB. The texts filled in at
 * construction are kept, so that limitValue() can tell an untouched field from an edited one.
 * rebuild() publishes the state, and submit() calls it when a save starts and again when it ends,
 * then emits saved() on success.
 */
#include "features/account/member_quota_dialog_state.h"

#include "core/credit_units.h"
#include "features/account/org_page_format.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The enumerators count from 0 to 3, matching the four-element arrays and the loops over them; a
// fifth would need both to grow.
int indexOf(MemberQuotaDialogState::Field field)
{
    return static_cast<int>(field);
}

int indexOf(MemberQuotaDialogState::Switch which)
{
    return static_cast<int>(which);
}

// A stored number as it goes back out: a whole value as an integer.
Json storedNumber(double value)
{
    // 25.0 goes out as 25 and 12.5 as 12.5. The bound keeps the cast inside qint64, and an
    // infinite value, which also equals its own trunc(), stays a double.
    if (std::trunc(value) == value && std::fabs(value) < 9.0e15)
        return Json(static_cast<qint64>(value));
    return Json(value);
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

MemberQuotaDialogState::MemberQuotaDialogState(MemberQuotaMember member,
                                               bool personal,
                                               SaveAction save,
                                               QObject *parent)
    : QObject(parent), m_member(std::move(member)), m_personal(personal), m_save(std::move(save))
{
    if (const std::optional<MemberQuotaConfig> &config = m_member.config) {
        // A limit that is not set leaves its text empty, which parseNonNegative() reads as no
        // limit.
        if (config->quotaUsd)
            m_texts[indexOf(Field::quota)] = editableCredits(*config->quotaUsd);
        if (config->computeQuotaUsd)
            m_texts[indexOf(Field::computeQuota)] = editableCredits(*config->computeQuotaUsd);
        if (config->storageQuotaGb)
            m_texts[indexOf(Field::storageQuota)] =
                OrgPageFormat::plainAmount(*config->storageQuotaGb);
        m_texts[indexOf(Field::tags)] = config->tags.join(u", "_s);
        m_switches[indexOf(Switch::hardCap)] = config->hardCap;
        m_switches[indexOf(Switch::computeHardCap)] = config->computeHardCap;
        m_switches[indexOf(Switch::storageHardCap)] = config->storageHardCap;
        m_switches[indexOf(Switch::frozen)] = config->status == MemberQuotaStatus::frozen;
    }
    for (int i = 0; i < 4; ++i)
        m_initialTexts[i] = m_rebuiltTexts[i] = m_texts[i];
}

// Scans the text against the pattern below before converting it. "12" gives the integer 12, "1e3"
// the double 1000 and "-5" is invalid.
MemberQuotaDialogState::Parsed MemberQuotaDialogState::parseNonNegative(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Has to come first: trimmed[i] below needs at least one character.
    if (trimmed.isEmpty())
        return {true, std::nullopt};
    // [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?
    qsizetype i = 0;
    const qsizetype n = trimmed.size();
    if (trimmed[i] == u'+' || trimmed[i] == u'-')
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(trimmed[i]))
        ++i, ++digits;
    bool integral = true;
    if (i < n && trimmed[i] == u'.') {
        integral = false;
        ++i;
        while (i < n && isDigit(trimmed[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return {};
    if (i < n && (trimmed[i] == u'e' || trimmed[i] == u'E')) {
        integral = false;
        ++i;
        if (i < n && (trimmed[i] == u'+' || trimmed[i] == u'-'))
            ++i;
        qsizetype exponentDigits = 0;
        while (i < n && isDigit(trimmed[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return {};
    }
    // Something is left over, as in "12 GB" or "1,5".
    if (i != n)
        return {};
    if (integral) {
        bool ok = false;
        // Fails for more than qint64 holds; 99999999999999999999 then goes on to be read as a
        // double, 1e20.
        const qint64 whole = trimmed.toLongLong(&ok);
        if (ok)
            return {whole >= 0, whole >= 0 ? std::optional<Json>(Json(whole)) : std::nullopt};
    }
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return {};
    return {true, Json(value)};
}

QString MemberQuotaDialogState::text(Field field) const
{
    return m_texts[indexOf(field)];
}

bool MemberQuotaDialogState::isOn(Switch which) const
{
    return m_switches[indexOf(which)];
}

bool MemberQuotaDialogState::hasLimits() const
{
    for (Field field : {Field::quota, Field::computeQuota, Field::storageQuota}) {
        if (!m_rebuiltTexts[indexOf(field)].trimmed().isEmpty())
            return true;
    }
    for (bool on : m_switches) {
        if (on)
            return true;
    }
    return false;
}

void MemberQuotaDialogState::setText(Field field, const QString &text)
{
    m_texts[indexOf(field)] = text;
}

void MemberQuotaDialogState::setOn(Switch which, bool on)
{
    if (m_saving || m_switches[indexOf(which)] == on)
        return;
    m_switches[indexOf(which)] = on;
    rebuild();
}

// Turns off frozen as well, as it is one of the four switches, and keeps the tags. Nothing is
// saved until submit().
void MemberQuotaDialogState::clearLimits()
{
    if (m_saving)
        return;
    for (Field field : {Field::quota, Field::computeQuota, Field::storageQuota})
        m_texts[indexOf(field)].clear();
    for (bool &on : m_switches)
        on = false;
    m_failure = Failure::none;
    rebuild();
}

void MemberQuotaDialogState::rebuild()
{
    // Copied before the signal, because the dialog's refresh() calls hasLimits() while handling
    // it.
    for (int i = 0; i < 4; ++i)
        m_rebuiltTexts[i] = m_texts[i];
    Q_EMIT changed();
}

// Untouched is judged by the text, so changing a value and then restoring it counts too. An
// untouched field with nothing stored falls through to the parsed value, which is blank and gives
// no limit.
std::optional<Json> MemberQuotaDialogState::limitValue(Field field, const Parsed &parsed) const
{
    // An untouched field sends what is stored: its two-decimal text may have rounded it.
    if (m_member.config && m_texts[indexOf(field)] == m_initialTexts[indexOf(field)]) {
        const MemberQuotaConfig &config = *m_member.config;
        const std::optional<double> stored = field == Field::quota          ? config.quotaUsd
                                             : field == Field::computeQuota ? config.computeQuotaUsd
                                                                            : config.storageQuotaGb;
        if (stored)
            return storedNumber(*stored);
    }
    if (!parsed.value)
        return std::nullopt;
    if (field == Field::storageQuota)
        return parsed.value;
    return Json(creditsToUsd(parsed.value->get<double>()));
}

QCoro::Task<> MemberQuotaDialogState::submit()
{
    if (m_saving)
        co_return;
    const Parsed quota = parseNonNegative(text(Field::quota));
    const Parsed compute = parseNonNegative(text(Field::computeQuota));
    const Parsed storage = parseNonNegative(text(Field::storageQuota));
    if (!quota.valid || !compute.valid || !storage.valid) {
        m_failure = Failure::invalidNumber;
        rebuild();
        co_return;
    }
    // Published before the save action is called, so the controls are disabled while it runs.
    m_saving = true;
    m_failure = Failure::none;
    rebuild();

    MemberQuotaUpdate update;
    update.quotaUsd = limitValue(Field::quota, quota);
    update.hardCap = isOn(Switch::hardCap);
    update.computeQuotaUsd = limitValue(Field::computeQuota, compute);
    update.computeHardCap = isOn(Switch::computeHardCap);
    update.storageQuotaGb = limitValue(Field::storageQuota, storage);
    update.storageHardCap = isOn(Switch::storageHardCap);
    update.status = isOn(Switch::frozen) ? MemberQuotaStatus::frozen : MemberQuotaStatus::active;
    if (m_personal) {
        // The dialog hides the tag field for a personal account, so the stored tags go back
        // unchanged.
        if (m_member.config)
            update.tags = m_member.config->tags;
    } else {
        // "a, ,b," gives a and b; repeated tags are kept.
        for (const QString &piece : text(Field::tags).split(u',')) {
            const QString tag = piece.trimmed();
            if (!tag.isEmpty())
                update.tags.append(tag);
        }
    }

    // Taken before the wait and tested after it, before any member is used, as the object may be
    // gone by then.
    const TaskOwner::Guard guard = m_tasks.guard();
    bool succeeded = false;
    // Any exception, from the call or from the wait, counts as a failed save.
    try {
        QCoro::Task<> saving = m_save(std::move(update));
        co_await std::move(saving);
        succeeded = true;
    } catch (...) {
    }
    if (!guard)
        co_return;
    m_saving = false;
    if (!succeeded)
        m_failure = Failure::saveFailed;
    rebuild();
    // Comes last, because the handler pops the dialog that owns this object.
    if (succeeded)
        Q_EMIT saved();
}
