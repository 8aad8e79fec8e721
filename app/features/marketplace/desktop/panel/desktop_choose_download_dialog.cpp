/*
 * Builds the dialog in which one installer of an entry is picked, and hands the pick back to the
 * awaiting caller. choose() creates the widget, shows it through showAppDialog and awaits the
 * result. The constructor lays out the title, a scrolling body and the close button, and leaves
 * each release to addRelease(). A download button holds its own copy of an installer and passes it
 * to pick(), which pops the navigator with it; Close pops without a value. The content is fixed at
 * construction, so later changes to the entry or to the busy state don't reach an open dialog.
 */
#include "features/marketplace/desktop/panel/desktop_choose_download_dialog.h"

#include "features/marketplace/desktop/panel/desktop_installer_facts.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/desktop_divider.h"
#include "platform/navigation/app_navigator.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

const QString kSeparator = u" · "_s;

// Plain text keeps markup in catalog strings literal: "<b>" appears as typed, where QLabel would
// otherwise detect rich text by itself. Without a parent the label is owned by nobody until a
// layout takes it in.
QLabel *label(const QString &text, const QString &name, QWidget *parent = nullptr)
{
    auto *made = new QLabel(text, parent);
    made->setObjectName(name);
    made->setWordWrap(true);
    made->setTextFormat(Qt::PlainText);
    made->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return made;
}

QLabel *small(const QString &text, const QString &name)
{
    QLabel *made = label(text, name);
    made->setProperty("tone", u"muted"_s);
    return made;
}

// Converts to local time before taking the day, so 23:30 UTC on 3 May reads as 4 May at UTC+2.
QString shortDate(const QDateTime &date)
{
    return QLocale().toString(date.toLocalTime().date(), QLocale::ShortFormat);
}

// Outlined for a release's files, plain text style for the installer already chosen for this
// machine. The caller connects the click, since only it knows the installer.
QPushButton *downloadButton(const QString &name, bool outlined)
{
    auto *button = new QPushButton(MarketplaceTexts::forLocale().desktopDownloadAndInstall());
    button->setObjectName(name);
    button->setProperty("variant", outlined ? u"outlined"_s : u"text"_s);
    button->setMinimumHeight(kControlHeight);
    return button;
}

} // namespace

DesktopChooseDownloadDialog::DesktopChooseDownloadDialog(const DesktopAppsEntry &entry,
                                                         bool idle,
                                                         QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"desktop-choose-download"_s);
    const MarketplaceTexts texts = MarketplaceTexts::forLocale();
    setFixedWidth(kWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    outer->setSpacing(kPaddingL);
    QLabel *title = label(texts.desktopChooseDownload(), u"desktop-choose-download-title"_s);
    title->setFont(ThemeScope::of(parent).textTheme.headlineSmall.font());
    outer->addWidget(title);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPaddingS);
    const DesktopCatalogApp &app = entry.app;
    QLabel *name = label(app.name(), u"desktop-choose-download-name"_s);
    name->setFont(ThemeScope::of(parent).textTheme.titleSmall.font());
    column->addWidget(name);
    const QString description = app.description();
    // A blank description adds nothing, nor does one that repeats the summary; both sides are
    // trimmed, so a trailing newline doesn't make them differ.
    if (!description.trimmed().isEmpty() && description.trimmed() != app.summary().trimmed())
        column->addWidget(label(description, u"desktop-choose-download-description"_s));

    if (entry.available) {
        // A copy, because the click handler below runs long after the constructor, when the entry
        // behind the reference may be gone.
        const DesktopInstaller available = *entry.available;
        column->addWidget(new DesktopDivider(Qt::Horizontal));
        column->addWidget(label(DesktopInstallerFacts::version(available) + kSeparator +
                                    DesktopInstallerFacts::filename(available),
                                u"desktop-choose-download-available"_s));
        const QString notes = DesktopInstallerFacts::notes(available);
        if (!notes.isEmpty())
            column->addWidget(small(notes, u"desktop-choose-download-notes"_s));
        QPushButton *button = downloadButton(u"desktop-choose-download-available-button"_s, false);
        connect(button, &QPushButton::clicked, this, [this, available] { pick(available); });
        column->addWidget(button, 0, Qt::AlignRight);
    }
    // Headings go by position, not by date: with three releases the first gets "Latest", the
    // second "Version history" and the third only a divider. The order of entry.releases therefore
    // decides which one is called the latest.
    for (qsizetype i = 0; i < entry.releases.size(); ++i) {
        column->addWidget(new DesktopDivider(Qt::Horizontal));
        if (i == 0)
            column->addWidget(label(texts.desktopLatest(), u"desktop-choose-download-heading"_s));
        else if (i == 1)
            column->addWidget(
                label(texts.desktopVersionHistory(), u"desktop-choose-download-heading"_s));
        addRelease(column, entry.releases.at(i), idle);
    }
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"desktop-choose-download-scroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    // Room for the scroll bar, so nothing at the end side goes under it.
    body->setFixedWidth(kWidth - 2 * kPaddingXl - kScrollBarWidth);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns the background fill of the body on; set earlier,
    // it would be undone and the body would paint over the dialog's surface.
    body->setAutoFillBackground(false);
    // Measured once the column is filled. A body 260 high gets a scroll area of 260, one of 900 is
    // cut to 400 and scrolls.
    const int wanted = body->sizeHint().height();
    scroll->setFixedHeight(std::min(wanted, kMaxContentHeight));
    outer->addWidget(scroll);

    // The close label as Qt words it in the system's language.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->setObjectName(u"desktop-choose-download-buttons"_s);
    QPushButton *close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName(u"desktop-choose-download-close"_s);
    close->setProperty("variant", u"text"_s);
    close->setMinimumHeight(kControlHeight);
    // Close has the reject role, so its click arrives here as rejected. Popping without a value is
    // what leaves the caller with an empty optional.
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });
    outer->addWidget(buttons);
}

// With a date the line has three parts, such as "setup.exe · 12.5 MB · " and the day; without one
// the last separator is dropped too. The form of the day follows the locale.
QString DesktopChooseDownloadDialog::installerLine(const DesktopInstaller &installer,
                                                   const std::optional<QDateTime> &date)
{
    QString line = DesktopInstallerFacts::filename(installer) + kSeparator +
                   MarketplaceTexts::forLocale().desktopSizeMegabytes(
                       DesktopInstallerFacts::megabytes(installer));
    if (date)
        line += kSeparator + shortDate(*date);
    return line;
}

// Filters the files first, so that a release with nothing to install still appears with an
// explanation instead of a bare version.
void DesktopChooseDownloadDialog::addRelease(QVBoxLayout *column,
                                             const DesktopRelease &release,
                                             bool idle)
{
    QLabel *version = label(release.version, u"desktop-choose-download-release"_s);
    version->setFont(ThemeScope::of(this).textTheme.titleSmall.font());
    column->addWidget(version);
    QList<DesktopInstaller> installable;
    for (const DesktopInstaller &installer : release.installers) {
        if (DesktopInstallerFacts::canInstall(installer))
            installable.append(installer);
    }
    if (installable.isEmpty()) {
        // The date normally stands in each installer's line; with no such line it needs one of its
        // own.
        if (release.publishedAt)
            column->addWidget(small(shortDate(*release.publishedAt), u"desktop-release-date"_s));
        column->addWidget(small(MarketplaceTexts::forLocale().desktopNoInstallersForVersion(),
                                u"desktop-release-empty"_s));
        return;
    }
    // as_const keeps the loop from detaching the list, which a range-for over a non-const Qt
    // container can do.
    for (const DesktopInstaller &installer : std::as_const(installable)) {
        column->addWidget(
            small(installerLine(installer, release.publishedAt), u"desktop-release-installer"_s));
        QPushButton *button = downloadButton(u"desktop-release-"_s + installer.id(), true);
        // Set once from the value given at construction; nothing here enables the button again
        // while the dialog is open.
        button->setEnabled(idle);
        connect(button, &QPushButton::clicked, this, [this, installer] { pick(installer); });
        column->addWidget(button, 0, Qt::AlignRight);
    }
}

// The variant must hold exactly a DesktopInstaller, the type choose() asks showAppDialog for. The
// navigator is looked up at click time, when the dialog is on screen; if none is found, the click
// does nothing.
void DesktopChooseDownloadDialog::pick(const DesktopInstaller &installer)
{
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop(QVariant::fromValue(installer));
}

// entry is read only by the constructor, before the first suspension, so the reference need not
// stay valid while the dialog is open.
QCoro::Task<std::optional<DesktopInstaller>>
DesktopChooseDownloadDialog::choose(QWidget *context, const DesktopAppsEntry &entry, bool idle)
{
    auto *dialog = new DesktopChooseDownloadDialog(entry, idle, context);
    QCoro::Task<std::optional<DesktopInstaller>> shown =
        showAppDialog<DesktopInstaller>(context, dialog);
    co_return co_await std::move(shown);
}
