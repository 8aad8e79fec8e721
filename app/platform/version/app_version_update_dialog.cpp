/*
 * Builds the update offer once in the constructor and lets refresh() fill in every text, font and
 * visibility from the update and two flags. open() sets those flags around the awaited launcher
 * call and refreshes before and after it, so the button and the error line follow the attempt. The
 * link passes through launchableUrl() before the launcher sees it.
 */
#include "platform/version/app_version_update_dialog.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/navigation/app_navigator.h"
#include "platform/platform_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace VantleToken;

namespace {

// Compared in lower case, so entries added here must be lower case as well.
const QStringList kLaunchableSchemes{QStringLiteral("https"),
                                     QStringLiteral("http"),
                                     QStringLiteral("market"),
                                     QStringLiteral("itms-apps")};

// Plain text keeps markup in release notes literal; a label's default format would guess and might
// render it as rich text.
QLabel *wrappingLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

AppVersionUpdateDialog::AppVersionUpdateDialog(AppVersionUpdate update,
                                               UrlLauncher launcher,
                                               QWidget *parent)
    : QWidget(parent), m_update(std::move(update)), m_launcher(std::move(launcher))
{
    setObjectName(QStringLiteral("app-version-update-dialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    layout->setSpacing(kPaddingL);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("app-version-update-title"));
    layout->addWidget(m_title);

    // Long release notes scroll; the actions stay in view.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the viewport's width, so the labels wrap instead of being cut off with the
    // horizontal bar switched off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPaddingS);
    m_message = wrappingLabel(body);
    m_version = wrappingLabel(body);
    m_version->setObjectName(QStringLiteral("app-version-update-version"));
    m_notes = wrappingLabel(body);
    m_notes->setObjectName(QStringLiteral("app-version-update-notes"));
    m_error = wrappingLabel(body);
    m_error->setObjectName(QStringLiteral("app-version-update-error"));
    m_error->setProperty("tone", QStringLiteral("error"));
    for (QLabel *label : {m_message, m_version, m_notes, m_error})
        column->addWidget(label);
    // Takes up the spare height, which keeps short contents at the top.
    column->addStretch(1);
    scroll->setWidget(body);
    // setWidget turns the body opaque; the dialog's panel shows through instead.
    body->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    // For a required update m_notNow stays null, so code that uses the button has to test it
    // first.
    if (!m_update.force) {
        m_notNow = new QPushButton(this);
        m_notNow->setObjectName(QStringLiteral("app-version-update-not-now"));
        m_notNow->setProperty("variant", QStringLiteral("text"));
        m_notNow->setMinimumSize(kControlHeight, kControlHeight);
        connect(m_notNow, &QPushButton::clicked, this, [this] {
            if (AppNavigator *navigator = AppNavigator::of(this))
                navigator->pop();
        });
        actions->addWidget(m_notNow);
    }
    m_updateNow = new QPushButton(this);
    m_updateNow->setObjectName(QStringLiteral("app-version-update-now"));
    m_updateNow->setMinimumSize(kControlHeight, kControlHeight);
    connect(m_updateNow, &QPushButton::clicked, this, [this] {
        // The click handler cannot await, so the task runs on its own; open() reports a failed
        // launch through the error line.
        runDetached(open(), QStringLiteral("[app_version] open"));
    });
    actions->addWidget(m_updateNow);
    layout->addLayout(actions);
    refresh();
}

// A missing link is treated as empty text, so both end as no URL.
std::optional<QUrl> AppVersionUpdateDialog::launchableUrl(const std::optional<QString> &downloadUrl)
{
    QString text = downloadUrl.value_or(QString()).trimmed();
    // Has to come before parsing, as a backslash cannot be part of a URL's scheme.
    text.replace(QStringLiteral("\\://"), QStringLiteral("://"));
    const QUrl url(text, QUrl::TolerantMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    // The scheme alone is not enough: an https URL with only a path has no host and is refused.
    if (!kLaunchableSchemes.contains(url.scheme().toLower()) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString AppVersionUpdateDialog::versionLine(const AppVersionUpdate &update)
{
    if (update.latestVersion.isEmpty())
        return {};
    // Zero and negative build numbers both count as none: with -1, version 1.4.0 gives just
    // "1.4.0".
    if (update.latestBuildNumber >= 1)
        return QStringLiteral("%1 (%2)").arg(update.latestVersion).arg(update.latestBuildNumber);
    return update.latestVersion;
}

QCoro::Task<> AppVersionUpdateDialog::open()
{
    // The dialog can be destroyed while the launcher is awaited; this pointer tells afterwards.
    QPointer<AppVersionUpdateDialog> self(this);
    // The refresh below disables the button while this is set, so a second click cannot start
    // another launch. Clearing m_failed hides the error line of an earlier attempt.
    m_opening = true;
    m_failed = false;
    refresh();
    bool opened = false;
    const std::optional<QUrl> url = launchableUrl(m_update.downloadUrl);
    // A copy: a launcher that is a coroutine lambda keeps its captures in the closure.
    const UrlLauncher launcher = m_launcher;
    // An unusable link or an empty launcher skips the launch and leaves opened false, which shows
    // the same error line as a failed launch.
    if (url && launcher) {
        try {
            const QUrl target = *url;
            QCoro::Task<bool> launching = launcher(target);
            opened = co_await std::move(launching);
        } catch (...) {
            // A launcher that throws counts as one that did not open the link; otherwise m_opening
            // would stay set and the button disabled.
            opened = false;
        }
    }
    // No member may be touched before this test once the wait is over.
    if (!self)
        co_return;
    m_opening = false;
    m_failed = !opened;
    refresh();
    // Comes last, since popping takes the dialog off the screen; a required update stays so the
    // user can try again.
    if (opened && !m_update.force) {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    }
}

// Safe to repeat: it derives everything from m_update, m_opening and m_failed, and runs again when
// the followed scopes change.
void AppVersionUpdateDialog::refresh()
{
    const PlatformTexts texts = PlatformTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_title->setFont(theme.components.dialog.titleStyle.font());
    for (QLabel *label : {m_message, m_version, m_notes, m_error})
        label->setFont(theme.components.dialog.contentStyle.font());
    m_title->setText(m_update.force ? texts.updateRequiredTitle() : texts.updateAvailableTitle());
    m_message->setText(m_update.force ? texts.updateRequiredMessage()
                                      : texts.updateAvailableMessage());
    const QString version = versionLine(m_update);
    m_version->setText(version);
    m_version->setVisible(!version.isEmpty());
    // Notes of nothing but white space count as none; other notes are shown untrimmed.
    const bool hasNotes = m_update.releaseNotes && !m_update.releaseNotes->trimmed().isEmpty();
    m_notes->setText(hasNotes ? *m_update.releaseNotes : QString());
    m_notes->setVisible(hasNotes);
    m_error->setText(texts.updateLinkFailed());
    m_error->setVisible(m_failed);
    if (m_notNow)
        m_notNow->setText(texts.updateNotNowLabel());
    m_updateNow->setText(texts.updateNowLabel());
    m_updateNow->setEnabled(!m_opening);
}
