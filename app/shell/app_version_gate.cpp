/*
 * Runs an update check as a coroutine and turns its answer into a dialog, a toast or nothing. The
 * first show, a resume of the application and the scope's manual check each start check()
 * detached, and m_state lets one run at a time: idle, checking, showingUpdate if there is an
 * update to offer, then idle again. Widgets can vanish during a wait, so check() holds the gate
 * and the requesting row in weak pointers and tests them afterwards.
 */
#include "shell/app_version_gate.h"

#include "core/debug_printer.h"
#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/desktop_popover_route.h"
#include "platform/navigation/app_navigator.h"
#include "platform/platform_texts.h"
#include "platform/version/app_version_check_scope.h"

#include <QDesktopServices>
#include <QTimer>
#include <QVBoxLayout>

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace {

// Falls back to the mangled name when demangling fails. The demangled text is allocated with
// malloc, hence the std::free deleter.
QString typeName(const std::type_info &type)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
}

// Rethrows the exception being handled to learn its type, so it must be called from inside a catch
// block; elsewhere the bare throw would end the process.
QString currentExceptionTypeName()
{
    try {
        throw;
    } catch (const std::exception &error) {
        return typeName(typeid(error));
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

} // namespace

AppVersionGate::AppVersionGate(UpdateCheck updateCheck,
                               ChildBuilder child,
                               bool offersManualCheck,
                               QWidget *parent,
                               AppLifecycle *lifecycle)
    : QWidget(parent)
    , m_check(std::move(updateCheck))
    , m_urlLauncher(&AppVersionGate::openExternally)
{
    setObjectName(QStringLiteral("app-version-gate"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scope = new AppVersionCheckScope(this);
    layout->addWidget(m_scope);
    if (offersManualCheck) {
        QPointer<AppVersionGate> self(this);
        m_scope->setManualCheck([self](QWidget *context) {
            if (self)
                runDetached(self->check(context), QStringLiteral("[app_version] manual check"));
        });
    }
    if (child) {
        m_child = child();
        m_scope->setChild(m_child);
    }
    AppLifecycle &observed = lifecycle ? *lifecycle : AppLifecycle::instance();
    connect(&observed, &AppLifecycle::stateChanged, this, [this](AppLifecycle::State state) {
        if (state == AppLifecycle::State::resumed)
            runDetached(check(), QStringLiteral("[app_version] check"));
    });
}

AppVersionGate::~AppVersionGate() = default;

void AppVersionGate::setUrlLauncher(AppVersionUpdateDialog::UrlLauncher launcher)
{
    m_urlLauncher = std::move(launcher);
}

QCoro::Task<bool> AppVersionGate::openExternally(QUrl url)
{
    co_return QDesktopServices::openUrl(url);
}

QString AppVersionGate::versionKey(const AppVersionUpdate &update)
{
    return QStringLiteral("%1+%2").arg(update.latestVersion).arg(update.latestBuildNumber);
}

void AppVersionGate::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again; the flag limits this automatic check
    // to the first.
    if (m_firstFrameScheduled)
        return;
    m_firstFrameScheduled = true;
    // Queued behind the paint of the first frame.
    QTimer::singleShot(
        0, this, [this] { runDetached(check(), QStringLiteral("[app_version] check")); });
}

void AppVersionGate::setState(CheckState state)
{
    m_state = state;
    // The scope is told of the checking phase only: once the update dialog is due, it gets false.
    m_scope->setChecking(state == CheckState::checking);
}

void AppVersionGate::showResult(QWidget *context, bool succeeded)
{
    // No row means an automatic check, or a manual one whose row has gone: both stay silent.
    if (!context)
        return;
    const PlatformTexts texts = PlatformTexts::of(context);
    if (succeeded)
        AppToast::show(context, texts.noUpdatesAvailable(), AppToastTone::success);
    else
        AppToast::show(context, texts.updateCheckFailed(), AppToastTone::error);
}

QCoro::Task<> AppVersionGate::check(QWidget *context)
{
    QPointer<AppVersionGate> self(this);
    QPointer<QWidget> requester(context);
    if (m_state != CheckState::idle || !m_check)
        co_return;
    setState(CheckState::checking);
    try {
        // The copy lives in the coroutine frame, so a callable that is itself a coroutine keeps
        // its captures through the wait even if the gate is destroyed.
        const UpdateCheck run = m_check;
        QCoro::Task<std::optional<AppVersionUpdate>> pending = run();
        const std::optional<AppVersionUpdate> update = co_await std::move(pending);
        if (!self)
            co_return;
        if (!update) {
            showResult(requester, true);
            setState(CheckState::idle);
            co_return;
        }
        // Automatic checks skip an optional update already offered: after 1.4.0+12, another
        // 1.4.0+12 is dropped, while build 13 gives 1.4.0+13 and is offered. A manual check or a
        // required update passes this test.
        if (!requester && !update->force && m_lastOfferedVersion == versionKey(*update)) {
            setState(CheckState::idle);
            co_return;
        }
        setState(CheckState::showingUpdate);
        QCoro::Task<> showing = showUpdate(*update, requester);
        co_await std::move(showing);
        if (!self)
            co_return;
        if (!update->force)
            m_lastOfferedVersion = versionKey(*update);
        setState(CheckState::idle);
    } catch (...) {
        debugPrint(QStringLiteral("[app_version] check failed: ") + currentExceptionTypeName());
        if (!self)
            co_return;
        showResult(requester, false);
        setState(CheckState::idle);
    }
}

QCoro::Task<> AppVersionGate::showUpdate(AppVersionUpdate update, QWidget *context)
{
    QWidget *host = context ? context : this;
    AppNavigator *navigator = AppNavigator::rootOf(host);
    if (!navigator)
        co_return;
    // Read before update is moved into the dialog; the options and the pop rule need it
    // afterwards.
    const bool force = update.force;
    auto *dialog = new AppVersionUpdateDialog(std::move(update), m_urlLauncher);
    DesktopPopoverOptions options;
    options.barrierDismissible = !force;
    options.anchorToWindow = context == nullptr;
    options.name = QStringLiteral("app-version-update");
    AppRoute route = desktopPopoverRoute(navigator, host, dialog, options);
    // Neither Escape, the barrier nor the back item closes a required update.
    if (force)
        route.allowPop = [] {
            return false;
        };
    QCoro::Task<AppNavigator::Result> shown = navigator->push(std::move(route));
    // Waits for the dialog's route to finish, so check() stays in showingUpdate and turns away
    // other checks while the dialog is up.
    co_await std::move(shown);
}
