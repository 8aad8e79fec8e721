/*
 * Holds the top-up dialog's data and runs its two requests as coroutines. runLoad() fetches the
 * tiers, picks the first with its minimum amount and goes on to queuePreview(), where edits and
 * tier choices lead as well. That step clears the old estimate and error, raises m_previewRequest
 * and, for a valid amount, starts the delay before runPreview() asks the service. A reply is used
 * only while the state is alive and, for a preview, while its number is still the newest.
 */
#include "features/billing/credit_topup_dialog_state.h"

#include "features/billing/billing_service.h"

#include "core/api/api_request_exception.h"
#include "core/detached_task.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Slack for binary fractions: 100 * 1.1 gives 110.00000000000001, which still has to pass as whole
// cents.
constexpr double kCentTolerance = 0.000001;

// A missing or non-numeric bound counts as 0, so a tier without maxUsd accepts no amount above 0.
double boundOf(const Json &tier, std::string_view key)
{
    const Json *value = JsonRead::find(tier, key);
    return value && value->is_number() ? value->get<double>() : 0;
}

bool isPurchasable(const Json &preview)
{
    const Json *purchasable = JsonRead::find(preview, "purchasable");
    return purchasable && purchasable->is_boolean() && purchasable->get<bool>();
}

} // namespace

CreditTopupDialogState::CreditTopupDialogState(BillingService &service,
                                               AppClock &clock,
                                               QObject *parent)
    : QObject(parent), m_service(service), m_clock(clock)
{}

CreditTopupDialogState::~CreditTopupDialogState() = default;

std::optional<Json> CreditTopupDialogState::parseAmount(const QString &text)
{
    static const QRegularExpression integer(u"^\\d+$"_s);
    static const QRegularExpression decimal(u"^(\\d+\\.\\d*|\\.\\d+)$"_s);
    const QString trimmed = text.trimmed();
    // "25" becomes the integer 25, while "25." and ".5" become the reals 25.0 and 0.5. "-5", "1e3"
    // and "1,5" match neither pattern and give none.
    if (integer.match(trimmed).hasMatch()) {
        bool ok = false;
        const qint64 whole = trimmed.toLongLong(&ok);
        if (ok)
            return Json(whole);
        // Too many digits for an integer: still a number, read as a real.
    } else if (!decimal.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    const double real = trimmed.toDouble();
    // A run of several hundred digits overflows to infinity, which JSON cannot express.
    if (!std::isfinite(real))
        return std::nullopt;
    return Json(real);
}

bool CreditTopupDialogState::isValidAmount(const Json &amount, const Json &tier)
{
    if (!amount.is_number())
        return false;
    const double x = amount.get<double>();
    if (!std::isfinite(x) || x < boundOf(tier, "minUsd") || x > boundOf(tier, "maxUsd"))
        return false;
    const double cents = 100 * x;
    // 10.25 gives 1025 and passes; 10.255 gives about 1025.5, half a cent off, and fails.
    return std::abs(cents - std::round(cents)) < kCentTolerance;
}

const Json *CreditTopupDialogState::currentTier() const
{
    // selectTier() stores its index unchecked, so the range is checked here. The returned pointer
    // leads into m_tiers and holds only until the list is replaced.
    if (!m_tiers || m_selectedTier < 0 || m_selectedTier >= m_tiers->size())
        return nullptr;
    return &(*m_tiers)[m_selectedTier];
}

std::optional<Json> CreditTopupDialogState::value() const
{
    return parseAmount(m_amountText);
}

bool CreditTopupDialogState::isValid() const
{
    const std::optional<Json> amount = value();
    const Json *tier = currentTier();
    return amount && tier && isValidAmount(*amount, *tier);
}

bool CreditTopupDialogState::canContinue() const
{
    return !m_loading && isValid() && m_preview && isPurchasable(*m_preview) && !m_error;
}

CreditTopupRequest CreditTopupDialogState::request(const QString &couponText) const
{
    CreditTopupRequest request{.amount = value().value_or(Json())};
    if (const QString code = couponText.trimmed(); !code.isEmpty())
        request.couponCode = code;
    return request;
}

void CreditTopupDialogState::load()
{
    runDetached(runLoad(), u"[billing] top-up tiers"_s);
}

QCoro::Task<> CreditTopupDialogState::runLoad()
{
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    const TaskOwner::Guard guard = m_tasks.guard();
    try {
        QCoro::Task<QList<Json>> loading = m_service.loadTopupTiers();
        QList<Json> tiers = co_await std::move(loading);
        // The state may have been destroyed during the wait, so the guard is tested before any
        // member is touched.
        if (!guard)
            co_return;
        m_tiers = std::move(tiers);
        m_selectedTier = 0;
        m_loading = false;
        // Without tiers there is nothing to estimate, so changed() is emitted here; otherwise
        // queuePreview() emits it.
        if (m_tiers->isEmpty()) {
            Q_EMIT changed();
            co_return;
        }
        setAmountFromTier();
        queuePreview();
    } catch (const ApiRequestException &error) {
        if (!guard)
            co_return;
        m_error = error.message();
        m_loading = false;
        Q_EMIT changed();
    }
}

void CreditTopupDialogState::editAmount(const QString &text)
{
    m_amountText = text;
    queuePreview();
}

void CreditTopupDialogState::selectTier(int index)
{
    m_selectedTier = index;
    setAmountFromTier();
    queuePreview();
}

void CreditTopupDialogState::retry()
{
    if (!m_tiers)
        load();
    else
        queuePreview();
}

void CreditTopupDialogState::setAmountFromTier()
{
    const Json *tier = currentTier();
    const Json *minimum = tier ? JsonRead::find(*tier, "minUsd") : nullptr;
    // As the JSON prints it: an integer without a point.
    m_amountText = minimum ? QString::fromStdString(minimum->dump()) : QString();
}

void CreditTopupDialogState::queuePreview()
{
    m_previewTimer.cancel();
    // Raised for an invalid amount too, so that a reply still under way for the previous amount is
    // ignored.
    const quint64 number = ++m_previewRequest;
    const bool valid = isValid();
    m_preview.reset();
    m_error.reset();
    // Loading begins with the delay, not with the request, which keeps canContinue() false in
    // between.
    m_loading = valid;
    Q_EMIT changed();
    if (!valid)
        return;
    // Edits at 0, 100 and 200 ms lead to one request at 500 ms. The amount is copied now; value()
    // holds one because the amount was valid.
    m_previewTimer = m_clock.startTimer(kPreviewDebounce, [this, amount = *value(), number] {
        runDetached(runPreview(amount, number), u"[billing] top-up preview"_s);
    });
}

QCoro::Task<> CreditTopupDialogState::runPreview(Json amount, quint64 number)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    try {
        QCoro::Task<Json> previewing = m_service.previewTopup(std::move(amount));
        Json preview = co_await std::move(previewing);
        // If request 4 is answered after an edit started number 5, the reply is dropped and the
        // loading flag is left to request 5.
        if (!guard || number != m_previewRequest)
            co_return;
        m_preview = std::move(preview);
        m_loading = false;
        Q_EMIT changed();
    } catch (const ApiRequestException &error) {
        if (!guard || number != m_previewRequest)
            co_return;
        m_error = error.message();
        m_loading = false;
        Q_EMIT changed();
    }
}
