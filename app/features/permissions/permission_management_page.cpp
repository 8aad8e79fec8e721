/*
 * Lists the system permissions with their status, and lets a click request one or open the system
 * settings. refresh() reads a snapshot, and refreshView() redraws the page from the snapshot and
 * the loading, unreadable and busy flags, so a change to any of these has to be followed by it.
 * Reads start on construction, when the app resumes, on retry and after a granted request. The
 * coroutines run detached and may outlast the page, so they hold a QPointer to it and test that
 * before using the page again after an await.
 */
#include "features/permissions/permission_management_page.h"

#include "core/app_lifecycle.h"
#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/permissions/permission_status_reader.h"
#include "features/permissions/permissions_texts.h"
#include "features/permissions/system_settings_launcher.h"
#include "platform/controls/outlined_card.h"
#include "platform/controls/settings_list_row.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace VantleToken;
using Glyph = SettingsGlyphs::Glyph;

namespace {

// Each key names a row, looks up its status in the snapshot and is the argument of a request. It
// is also part of the row's object name: "camera" gives "permission-row-camera".
const QString kNotifications = QStringLiteral("notifications");
const QString kCamera = QStringLiteral("camera");
const QString kMicrophone = QStringLiteral("microphone");
const QString kPhotos = QStringLiteral("photos");
const QString kPhotoSave = QStringLiteral("photoSave");
const QString kSpeech = QStringLiteral("speech");

// Compared with the platform string of the snapshot, so they have to match what the reader
// delivers.
const QString kIos = QStringLiteral("ios");
const QString kAndroid = QStringLiteral("android");

constexpr int kProgressHeight = kPaddingXs;

// A hairline between two rows.
class RowDivider : public QWidget
{
public:
    explicit RowDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ThemeScope::of(this).components.divider.color);
    }
};

// Draws the glyph at 18 logical pixels on a pixmap scaled for the screen: a ratio of 2 gives 36 by
// 36 device pixels. The colour is fixed in the pixmap, so the icon must be made anew when the
// button's enabled state changes.
QIcon buttonIcon(const QWidget *context, bool enabled)
{
    const VantleAppTheme &theme = ThemeScope::of(context);
    const qreal ratio = context->devicePixelRatioF();
    const int size = 18;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    SettingsGlyphs::paint(painter,
                          Glyph::openSettings,
                          QRectF(0, 0, size, size),
                          enabled ? theme.components.filledButton.foreground
                                  : theme.colors.textDisabled);
    // The painter has to let go of the pixmap before the icon takes it.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

PermissionManagementPage::PermissionManagementPage(PermissionStatusReader &reader,
                                                   SystemSettingsLauncher &launcher,
                                                   QWidget *parent,
                                                   AppLifecycle *lifecycle)
    : QWidget(parent), m_reader(reader), m_launcher(launcher)
{
    setObjectName(QStringLiteral("permission-management-page"));
    // Must come before the first refresh(), which updates these widgets before it reaches its
    // first await.
    setupContent();
    AppLifecycle &observed = lifecycle ? *lifecycle : AppLifecycle::instance();
    // Permissions can be changed in the system settings while the app is away, so a return to it
    // reads them again. With this as context, the connection ends with the page.
    connect(&observed, &AppLifecycle::stateChanged, this, [this](AppLifecycle::State state) {
        if (state == AppLifecycle::State::resumed)
            runDetached(refresh(), QStringLiteral("[permissions] refresh"));
    });
    runDetached(refresh(), QStringLiteral("[permissions] refresh"));
}

PermissionManagementPage::~PermissionManagementPage() = default;

// An empty platform equals neither constant, so before a read succeeds the list has three rows:
// camera, microphone and photos. Android adds notifications for four; iOS adds photo saving and
// speech as well for six.
QList<PermissionManagementPage::Row>
PermissionManagementPage::rowsFor(const std::optional<QString> &platform)
{
    const bool ios = platform == kIos;
    const bool phone = ios || platform == kAndroid;
    QList<Row> rows;
    if (phone)
        rows.append({kNotifications, Glyph::notifications});
    rows.append({kCamera, Glyph::camera});
    rows.append({kMicrophone, Glyph::microphone});
    rows.append({kPhotos, Glyph::photos});
    if (ios) {
        rows.append({kPhotoSave, Glyph::photoSave});
        rows.append({kSpeech, Glyph::speech});
    }
    return rows;
}

// Anything not listed, including the "unknown" used without a snapshot, reads as unavailable.
QString PermissionManagementPage::statusText(const QWidget *context, const QString &status)
{
    const PermissionsTexts texts = PermissionsTexts::of(context);
    if (status == QLatin1String("granted"))
        return texts.permissionStatusGranted();
    if (status == QLatin1String("limited"))
        return texts.permissionStatusLimited();
    if (status == QLatin1String("denied"))
        return texts.permissionStatusDenied();
    if (status == QLatin1String("notDetermined"))
        return texts.permissionStatusNotDetermined();
    if (status == QLatin1String("restricted"))
        return texts.permissionStatusRestricted();
    if (status == QLatin1String("notDeclared"))
        return texts.permissionStatusNotDeclared();
    if (status == QLatin1String("picker"))
        return texts.permissionStatusPicker();
    if (status == QLatin1String("notRequired"))
        return texts.permissionStatusNotRequired();
    return texts.permissionStatusUnavailable();
}

// A key without a label of its own is shown as it is.
QString PermissionManagementPage::permissionLabel(const QWidget *context, const QString &key)
{
    const PermissionsTexts texts = PermissionsTexts::of(context);
    if (key == kNotifications)
        return texts.permissionNotificationsLabel();
    if (key == kCamera)
        return texts.permissionCameraLabel();
    if (key == kMicrophone)
        return texts.permissionMicrophoneLabel();
    if (key == kPhotos)
        return texts.permissionPhotosLabel();
    if (key == kPhotoSave)
        return texts.permissionPhotoSaveLabel();
    if (key == kSpeech)
        return texts.permissionSpeechLabel();
    return key;
}

// With these statuses a click has something to do: ask for the permission or open the settings.
// The others, such as "restricted" or "picker", leave the row disabled.
bool PermissionManagementPage::isActionableStatus(const QString &status)
{
    return status == QLatin1String("granted") || status == QLatin1String("limited") ||
           status == QLatin1String("denied") || status == QLatin1String("notDetermined");
}

// While a read, a request or the opening of the settings is under way, no row accepts a click.
// Without a snapshot the status is "unknown", which is not actionable either.
bool PermissionManagementPage::isActionable(const QString &key) const
{
    if (m_loading || m_busy)
        return false;
    const QString status = m_snapshot ? m_snapshot->status(key) : QStringLiteral("unknown");
    return isActionableStatus(status);
}

// Finds the row by object name and gives null if there is none. This relies on rebuildRows()
// clearing the names of discarded rows.
SettingsListRow *PermissionManagementPage::row(const QString &key) const
{
    return findChild<SettingsListRow *>(QStringLiteral("permission-row-") + key);
}

void PermissionManagementPage::setupContent()
{
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bodyLayout->addWidget(scroll);

    auto *list = new QWidget(scroll);
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(kPaddingXl, kPaddingL, kPaddingXl, kPaddingXl);
    layout->setSpacing(kPaddingL);

    m_progress = new QProgressBar(list);
    m_progress->setObjectName(QStringLiteral("permission-management-progress"));
    // Equal minimum and maximum make the bar show activity without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(kProgressHeight);
    layout->addWidget(m_progress);

    m_unreadableBox = new QWidget(list);
    auto *unreadable = new QVBoxLayout(m_unreadableBox);
    unreadable->setContentsMargins(0, 0, 0, 0);
    unreadable->setSpacing(kPaddingS);
    m_unreadableText = new QLabel(m_unreadableBox);
    m_unreadableText->setObjectName(QStringLiteral("permission-management-unreadable"));
    m_unreadableText->setWordWrap(true);
    m_unreadableText->setProperty("tone", QStringLiteral("error"));
    unreadable->addWidget(m_unreadableText);
    m_retry = new QPushButton(m_unreadableBox);
    m_retry->setObjectName(QStringLiteral("permission-management-retry"));
    m_retry->setProperty("variant", QStringLiteral("text"));
    connect(m_retry, &QPushButton::clicked, this, [this] {
        runDetached(refresh(), QStringLiteral("[permissions] refresh"));
    });
    unreadable->addWidget(m_retry, 0, Qt::AlignLeft);
    layout->addWidget(m_unreadableBox);

    auto *card = new OutlinedCard(QString(), kPaddingXs, 0, list);
    m_card = card;
    // Kept so that rebuildRows() can add rows and dividers to the card later.
    m_cardLayout = card->column();
    layout->addWidget(m_card);

    m_openSettings = new QPushButton(list);
    m_openSettings->setObjectName(QStringLiteral("permission-management-open-system-settings"));
    connect(m_openSettings, &QPushButton::clicked, this, [this] {
        runDetached(openSystemSettings(), QStringLiteral("[permissions] open settings"));
    });
    layout->addWidget(m_openSettings);

    m_note = new QLabel(list);
    m_note->setObjectName(QStringLiteral("permission-management-note"));
    m_note->setWordWrap(true);
    m_note->setProperty("tone", QStringLiteral("muted"));
    layout->addWidget(m_note);
    layout->addStretch(1);
    scroll->setWidget(list);
    // The page frame paints the page background; the scroll view shows it through.
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns automatic background filling on for the widget it
    // receives.
    list->setAutoFillBackground(false);

    auto *frame = new PageScaffold(new PageAppBar, body, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    // m_rowKeys is still empty here, so this call also builds the first rows.
    refreshView();
}

// Brings all widgets in line with the current state. It can be called at any time after
// setupContent() has created them, and calling it twice does no harm.
void PermissionManagementPage::refreshView()
{
    const PermissionsTexts texts = PermissionsTexts::of(this);
    if (auto *frame = findChild<PageScaffold *>())
        frame->appBar()->setTitle(texts.systemPermissionsTitle());
    m_progress->setVisible(m_loading);
    m_unreadableBox->setVisible(m_unreadable);
    m_unreadableText->setText(texts.permissionsReadFailed());
    m_retry->setText(strings(this).retryLabel());
    m_retry->setEnabled(!m_loading);

    // A failed read resets the snapshot, so the list then falls back to the three rows of an
    // unknown platform.
    const std::optional<QString> platform =
        m_snapshot ? std::optional<QString>(m_snapshot->platform) : std::nullopt;
    const QList<Row> rows = rowsFor(platform);
    QStringList keys;
    for (const Row &entry : rows)
        keys.append(entry.key);
    // Rows are replaced only if the set or order of keys differs, as when a first iOS snapshot
    // takes the list from three to six. Otherwise the existing widgets are updated in place.
    if (keys != m_rowKeys)
        rebuildRows(rows);
    for (const Row &entry : rows) {
        SettingsListRow *row = this->row(entry.key);
        if (!row)
            continue;
        row->setTitle(permissionLabel(this, entry.key));
        const QString status =
            m_snapshot ? m_snapshot->status(entry.key) : QStringLiteral("unknown");
        // During a repeated read the old snapshot is still there, but the checking label takes
        // precedence over its statuses.
        row->setSubtitle(m_loading ? texts.permissionCheckingLabel() : statusText(this, status));
        const bool actionable = isActionable(entry.key);
        row->setEnabled(actionable);
        row->setTrailingGlyph(actionable ? std::optional(Glyph::chevronRight) : std::nullopt);
    }

    m_openSettings->setText(m_busy ? texts.openingSystemSettingsLabel()
                                   : texts.openAppSystemSettingsLabel());
    m_openSettings->setEnabled(!m_busy);
    // The icon's colour depends on the busy state, so it is redrawn together with it.
    m_openSettings->setIcon(buttonIcon(this, !m_busy));
    m_note->setText(texts.permissionsAvailabilityNote());
}

void PermissionManagementPage::rebuildRows(const QList<Row> &rows)
{
    // Rows may be rebuilt from a click on one of them: they go once that click is over.
    for (const QPointer<QWidget> &widget : std::as_const(m_rowWidgets)) {
        if (widget) {
            // deleteLater() leaves the old row a child of the card for a while. Without its name,
            // row() can no longer find it in place of the new one.
            widget->setObjectName(QString());
            // A hidden widget takes no space in the layout, so old and new rows are not shown
            // together.
            widget->hide();
            widget->deleteLater();
        }
    }
    m_rowWidgets.clear();
    m_rowKeys.clear();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row &entry = rows.at(i);
        // Dividers stand between rows only: three rows give two dividers, five widgets in all.
        if (i > 0) {
            auto *divider = new RowDivider(m_card);
            m_cardLayout->addWidget(divider);
            m_rowWidgets.append(divider);
        }
        auto *row = new SettingsListRow(entry.glyph, QString(), m_card);
        row->setObjectName(QStringLiteral("permission-row-") + entry.key);
        // The lambda needs its own copy, because entry refers to a list that is gone by the time
        // of a click.
        const QString key = entry.key;
        connect(row, &QAbstractButton::clicked, this, [this, key] {
            runDetached(managePermission(key), QStringLiteral("[permissions] manage"));
        });
        m_cardLayout->addWidget(row);
        m_rowWidgets.append(row);
        m_rowKeys.append(entry.key);
    }
}

// Reads the statuses and shows the outcome; reads may overlap, and the latest one started wins. If
// the app resumes while read 1 is pending, read 2 raises the counter to 2 and the result of read 1
// is dropped whenever it arrives.
QCoro::Task<> PermissionManagementPage::refresh()
{
    QPointer<PermissionManagementPage> self(this);
    const int read = ++m_readCounter;
    m_loading = true;
    m_unreadable = false;
    refreshView();
    try {
        QCoro::Task<PermissionSnapshot> pending = m_reader.read();
        const PermissionSnapshot snapshot = co_await std::move(pending);
        // The page is tested first, since m_readCounter is a member and must not be read once the
        // page is gone.
        if (!self || read != m_readCounter)
            co_return;
        m_snapshot = snapshot;
    } catch (...) {
        // The same test for failures: a late error from an older read must not wipe the result of
        // a newer one.
        if (!self || read != m_readCounter)
            co_return;
        m_unreadable = true;
        m_snapshot.reset();
    }
    // Only the newest read gets this far, so the page stays in its loading state until that one
    // ends.
    m_loading = false;
    refreshView();
}

// The key is taken by value so that the coroutine owns it across its awaits. A click either asks
// for the permission or leads to the system settings, and a refused request goes on to the
// settings as well.
QCoro::Task<> PermissionManagementPage::managePermission(QString key)
{
    QPointer<PermissionManagementPage> self(this);
    if (!isActionable(key))
        co_return;
    const QString status = m_snapshot ? m_snapshot->status(key) : QString();
    const QString platform = m_snapshot ? m_snapshot->platform : QString();
    // A "notDetermined" permission is requested on any platform, a "denied" one on Android only.
    // So "denied" on iOS, like "granted" or "limited" anywhere, goes straight to the settings.
    if (status == QLatin1String("notDetermined") ||
        (platform == kAndroid && status == QLatin1String("denied"))) {
        // Disables the rows and the settings button, so no second request can start from the page
        // while this one is pending.
        m_busy = true;
        refreshView();
        bool granted = false;
        bool failed = false;
        try {
            QCoro::Task<bool> pending = m_reader.request(key);
            granted = co_await std::move(pending);
        } catch (...) {
            failed = true;
        }
        if (!self)
            co_return;
        // Must be cleared before the call at the end: openSystemSettings() returns at once while
        // m_busy is set.
        m_busy = false;
        refreshView();
        // A request that threw ends with the toast and does not go on to the settings.
        if (failed) {
            AppToast::show(
                this, PermissionsTexts::of(this).permissionRequestFailed(), AppToastTone::error);
            co_return;
        }
        // The new status is read back rather than assumed, as a grant may show up as "limited",
        // for instance.
        if (granted) {
            QCoro::Task<> reading = refresh();
            co_await std::move(reading);
            co_return;
        }
    }
    if (!self)
        co_return;
    QCoro::Task<> opening = openSystemSettings();
    co_await std::move(opening);
}

// Serves both the button and managePermission(). A call while the page is busy does nothing, and
// an exception from the launcher counts as not opened.
QCoro::Task<> PermissionManagementPage::openSystemSettings()
{
    QPointer<PermissionManagementPage> self(this);
    if (m_busy)
        co_return;
    m_busy = true;
    refreshView();
    bool opened = false;
    try {
        QCoro::Task<bool> pending = m_launcher.openAppSettings();
        opened = co_await std::move(pending);
    } catch (...) {
        opened = false;
    }
    if (!self)
        co_return;
    m_busy = false;
    refreshView();
    // Success needs no refresh here, since the resumed state starts one when the user comes back.
    if (!opened)
        AppToast::show(
            this, PermissionsTexts::of(this).openSystemSettingsFailed(), AppToastTone::error);
}
