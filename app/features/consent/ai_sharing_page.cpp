/*
 * Shows the AI sharing status with a way to withdraw it, above sections on other kinds of sharing.
 * Loading and withdrawing are coroutines that set a few flags, rebuild the status area, await the
 * controller and rebuild again with the outcome. The rebuild reads nothing but those flags, the
 * last state and the session, so it can run at any time. The status widgets are thrown away on
 * each pass, while the sections below are kept and merely hidden during a load. A successful
 * withdrawal ends in a fresh load, so the page shows what the controller then reports.
 */
#include "features/consent/ai_sharing_page.h"

#include "core/api/api_client.h"
#include "core/api/api_session.h"
#include "core/consent/ai_sharing_controller.h"
#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "features/consent/ai_sharing_disclosure.h"
#include "features/consent/consent_texts.h"
#include "features/consent/privacy_policy_link.h"
#include "features/consent/push_sharing_section.h"
#include "features/consent/sso_sharing_section.h"
#include "platform/desktop/desktop_divider.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kProgressWidth = 160;

// Tries the format with milliseconds first and then the plain ISO one. Empty or unreadable text
// gives no value, and the caller then leaves the stamp out. The result is in local time, so 23:30
// UTC becomes 01:30 of the next day in a zone two hours ahead.
std::optional<QDateTime> parseDateTime(const Json &state, std::string_view key)
{
    const QString text = JsonRead::string(state, key);
    if (text.isEmpty())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

void clearLayout(QVBoxLayout *layout)
{
    // A layout does not own the widgets it arranges, so deleting the item alone would leave them
    // on the page. The item can go at once, but the widget waits for the event loop.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the page at once (a button may be in the middle of its click).
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

QLabel *wrapping(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

AiSharingPage::AiSharingPage(AiSharingController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(u"ai-sharing-page"_s);
    auto *content = new QWidget;
    content->setObjectName(u"ai-sharing-page-content"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl);
    column->setSpacing(kPaddingL);

    auto *progress = new QProgressBar;
    progress->setObjectName(u"ai-sharing-progress"_s);
    // An empty range turns the bar into a busy indicator without a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(kProgressWidth);
    m_progress = progress;
    column->addWidget(progress, 0, Qt::AlignCenter);

    m_status = new QWidget;
    m_statusLayout = new QVBoxLayout(m_status);
    m_statusLayout->setContentsMargins(0, 0, 0, 0);
    m_statusLayout->setSpacing(kPaddingM);
    column->addWidget(m_status);

    // Built once, so the asset sections read their documents once for the page's life.
    m_sections = new QWidget;
    auto *sections = new QVBoxLayout(m_sections);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(kPaddingL);
    sections->addWidget(new PushSharingSection);
    sections->addWidget(new DesktopDivider(Qt::Horizontal));
    sections->addWidget(new SsoSharingSection);
    // The leading slash makes this relative to the host: a base path such as "/api/v1" is
    // replaced, not extended.
    const QUrl privacy = m_controller.api().config().apiBaseUrl.resolved(QUrl(u"/privacy"_s));
    m_policy = new PrivacyPolicyLink(privacy.toString(), u"Full Privacy Policy"_s);
    m_policy->setObjectName(u"ai-sharing-full-privacy-policy"_s);
    sections->addWidget(m_policy);
    column->addWidget(m_sections);
    column->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    // setWidget() turns the content's own background on.
    content->setAutoFillBackground(false);

    auto *scaffold =
        new PageScaffold(new PageAppBar(ConsentTexts::of(this).aiSharingListTitle()), scroll);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);

    // Comes last because the load rebuilds the page before its first wait, and that uses the
    // progress bar, status area, sections and policy link created above.
    runDetached(load(), u"AI sharing page load"_s);
}

// The date follows the app's language, not the system's locale, and the time is in 24-hour form in
// both languages. The time is printed as given, so the caller converts it to local time first.
QString AiSharingPage::stampLine(bool chinese, bool revoked, const QDateTime &at)
{
    const QLocale locale = chinese ? QLocale(QLocale::Chinese, QLocale::China)
                                   : QLocale(QLocale::English, QLocale::UnitedStates);
    const ConsentTexts texts(chinese ? AppStrings::chinese() : AppStrings::english());
    const QString label =
        revoked ? texts.aiSharingRevokedAtLabel() : texts.aiSharingAllowedAtLabel();
    return label + texts.labelSeparator() + locale.toString(at.date(), QLocale::LongFormat) + u' ' +
           at.time().toString(u"HH:mm"_s);
}

QCoro::Task<> AiSharingPage::load()
{
    const QPointer<AiSharingPage> self(this);
    // Numbers the loads so that the latest one wins. If load 2 starts while load 1 is waiting,
    // load 1 finds the counter at 2 when it resumes and drops its result.
    const int generation = ++m_loadGeneration;
    m_loading = true;
    m_loadFailed = false;
    rebuild();
    std::optional<Json> state;
    try {
        QCoro::Task<Json> loading = m_controller.load();
        state = co_await std::move(loading);
    } catch (const std::exception &) {
        state.reset();
    }
    // The page may have been destroyed during the wait, so the guarded pointer is tested before
    // any member is read. The order of the two conditions matters, as the second one reads a
    // member.
    if (!self || generation != m_loadGeneration)
        co_return;
    m_loading = false;
    m_state = state;
    // A failed load also clears the previous state, so the page offers a retry instead of an
    // outdated status.
    m_loadFailed = !state;
    rebuild();
}

QCoro::Task<> AiSharingPage::revoke()
{
    // Ignores a second withdrawal while one is running. The button is disabled as well, but the
    // guard holds for other callers too.
    if (m_busy)
        co_return;
    const QPointer<AiSharingPage> self(this);
    m_busy = true;
    m_failed = false;
    rebuild();
    bool revoked = false;
    try {
        QCoro::Task<> withdrawing = m_controller.revoke();
        co_await std::move(withdrawing);
        revoked = true;
    } catch (const std::exception &) {
        revoked = false;
    }
    // After the wait the page may be gone, so no member is touched before this test.
    if (!self)
        co_return;
    // The flags are set before the rebuild, which reads them to enable the button again and to
    // show or drop the error. After a failure the last loaded state stays on display.
    m_busy = false;
    m_failed = !revoked;
    rebuild();
    if (revoked)
        runDetached(load(), u"AI sharing page load"_s);
}

// Empties the status area and fills it from the current flags, so callers change the flags first
// and then call this. Pointers to the status widgets must not be kept across a call.
void AiSharingPage::rebuild()
{
    const bool chinese = strings(this).isChinese();
    const ConsentTexts texts = ConsentTexts::of(this);
    if (auto *scaffold = findChild<PageScaffold *>())
        scaffold->appBar()->setTitle(texts.aiSharingListTitle());
    m_policy->setLabel(texts.fullPrivacyPolicyLabel());
    clearLayout(m_statusLayout);
    m_progress->setVisible(m_loading);
    m_status->setVisible(!m_loading);
    m_sections->setVisible(!m_loading);
    // While loading, the emptied status area stays hidden and just the progress bar is seen. The
    // load rebuilds once more when it finishes.
    if (m_loading)
        return;

    if (m_loadFailed || !m_state) {
        m_statusLayout->addWidget(
            wrapping(texts.aiSharingLoadFailed(), u"ai-sharing-load-failed"_s));
        auto *retry = new QPushButton(strings(this).retryLabel());
        retry->setObjectName(u"ai-sharing-retry"_s);
        connect(retry, &QPushButton::clicked, this, [this] {
            runDetached(load(), u"AI sharing page load"_s);
        });
        m_statusLayout->addWidget(retry, 0, Qt::AlignLeft);
    } else {
        const bool signedIn = !m_controller.session().userId().isEmpty();
        const Json &state = *m_state;
        const Json *acceptedValue = JsonRead::find(state, "accepted");
        // Nothing but a JSON true counts as acceptance. A missing key, a null, the number 1 or the
        // text "true" all mean not accepted.
        const bool accepted =
            acceptedValue && acceptedValue->is_boolean() && acceptedValue->get<bool>();
        // A null "revoked_at" is no withdrawal, as if the key were absent.
        const Json *revokedAt = JsonRead::find(state, "revoked_at");
        // Acceptance takes precedence: a state with "accepted" true and an old "revoked_at" is
        // shown as allowed, with the acceptance time.
        const bool revoked = !accepted && revokedAt && !revokedAt->is_null();
        QString status;
        if (!signedIn)
            status = texts.aiSharingSignInToManage();
        else if (accepted)
            status = texts.aiSharingStatusAllowed();
        else if (revoked)
            status = texts.aiSharingStatusRevoked();
        else
            status = texts.aiSharingStatusNotAllowed();
        auto *statusLabel = wrapping(status, u"ai-sharing-status"_s);
        statusLabel->setFont(
            ThemeScope::of(this).textTheme.titleMedium.font(VantleTextScaleBoundary::of(this)));
        m_statusLayout->addWidget(statusLabel);
        // Without a signed-in user there is no stamp, even if the state holds a time. For a state
        // neither accepted nor revoked there is no time to show.
        if (signedIn && (accepted || revoked)) {
            if (const auto at = parseDateTime(state, accepted ? "accepted_at" : "revoked_at")) {
                auto *stamp = wrapping(stampLine(chinese, revoked, *at), u"ai-sharing-stamp"_s);
                stamp->setProperty("tone", u"muted"_s);
                m_statusLayout->addWidget(stamp);
            }
        }
    }
    // Stands outside the branches above, so a failed withdrawal is reported whether or not the
    // status could be loaded. The message stays until the next withdrawal begins.
    if (m_failed) {
        auto *error = wrapping(texts.aiSharingWithdrawFailed(), u"ai-sharing-revoke-failed"_s);
        error->setProperty("tone", u"error"_s);
        m_statusLayout->addWidget(error);
    }
    // Offered to a signed-in user whatever the status, also after a failed load, so withdrawing
    // does not depend on reading the state first.
    if (!m_controller.session().userId().isEmpty()) {
        auto *withdraw =
            new QPushButton(m_busy ? texts.aiSharingSavingLabel() : texts.aiSharingWithdrawLabel());
        withdraw->setObjectName(u"ai-sharing-withdraw"_s);
        withdraw->setProperty("variant", u"outlined"_s);
        withdraw->setEnabled(!m_busy);
        connect(withdraw, &QPushButton::clicked, this, [this] {
            runDetached(revoke(), u"AI sharing withdrawal"_s);
        });
        m_statusLayout->addWidget(withdraw, 0, Qt::AlignLeft);
    }
    // Built anew on each pass, because the disclosure takes its recipients at construction. It
    // needs a loaded state but no signed-in user.
    if (m_state && !m_loadFailed)
        m_statusLayout->addWidget(new AiSharingDisclosure(*m_state));
}
