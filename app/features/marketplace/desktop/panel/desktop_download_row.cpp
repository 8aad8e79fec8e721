/*
 * Builds one row for a saved installer: text on the left, a delete button on the right.
 * nameAndDate() fills gaps in the installer's own data by searching the panel's entries for the
 * same installer id. The row is a snapshot taken at construction, including whether its button is
 * enabled, so a changed state needs a new row. The delete click goes straight to the state, which
 * must outlive the row.
 */
#include "features/marketplace/desktop/panel/desktop_download_row.h"

#include "features/marketplace/desktop/panel/desktop_apps_glyphs.h"
#include "features/marketplace/desktop/panel/desktop_apps_panel_state.h"
#include "features/marketplace/desktop/panel/desktop_installer_facts.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kIcon = 20;

// Returns a copy of the first match, so the result doesn't depend on the list staying alive.
std::optional<DesktopInstaller> sameInstaller(const QList<DesktopInstaller> &installers,
                                              const QString &id)
{
    for (const DesktopInstaller &installer : installers) {
        if (installer.id() == id)
            return installer;
    }
    return std::nullopt;
}

} // namespace

// The installer's own name ends the search at once, even if its date is missing; the entries are
// consulted only for a nameless installer.
std::pair<QString, std::optional<QDateTime>>
DesktopDownloadRow::nameAndDate(const DesktopAppsPanelState &state,
                                const DesktopInstaller &installer)
{
    std::optional<QDateTime> date = DesktopInstallerFacts::publishedAt(installer);
    if (const std::optional<QString> name = DesktopInstallerFacts::appName(installer))
        return {*name, date};
    const QString id = installer.id();
    for (const DesktopAppsEntry &entry : state.entries()) {
        // The app's current installers come first, then its releases in order; !found stops the
        // loop at the first hit.
        std::optional<DesktopInstaller> found = sameInstaller(entry.app.installers(), id);
        for (qsizetype i = 0; !found && i < entry.releases.size(); ++i)
            found = sameInstaller(entry.releases.at(i).installers, id);
        // The installer's own date wins over the one found. The first entry with the id settles
        // the name, even when neither side has a date.
        if (found)
            return {entry.app.name(), date ? date : DesktopInstallerFacts::publishedAt(*found)};
    }
    return {MarketplaceTexts::forLocale().desktopUnknownApp(), date};
}

DesktopDownloadRow::DesktopDownloadRow(DesktopAppsPanelState &state,
                                       const DesktopDownload &download,
                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"desktop-download-row"_s);
    const MarketplaceTexts texts = MarketplaceTexts::forLocale();
    // The date may be absent, in which case the detail line below ends after the size.
    const auto [name, date] = nameAndDate(state, download.installer);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kPaddingS);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(kPaddingXs);
    auto *title = new QLabel(name + u" · "_s + DesktopInstallerFacts::version(download.installer));
    title->setObjectName(u"desktop-download-title"_s);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    lines->addWidget(title);
    QString detail =
        texts.desktopSizeMegabytes(DesktopInstallerFacts::megabytes(download.installer));
    if (date)
        detail += u" · "_s + QLocale().toString(date->toLocalTime().date(), QLocale::ShortFormat);
    auto *size = new QLabel(detail);
    size->setObjectName(u"desktop-download-detail"_s);
    size->setProperty("tone", u"muted"_s);
    lines->addWidget(size);
    row->addLayout(lines, 1);
    m_delete = new QToolButton;
    m_delete->setObjectName(u"desktop-download-delete"_s);
    m_delete->setToolTip(texts.desktopDeleteInstaller());
    m_delete->setAccessibleName(texts.desktopDeleteInstaller());
    m_delete->setIconSize(QSize(kIcon, kIcon));
    m_delete->setMinimumSize(kCompactControlHeight, kCompactControlHeight);
    m_delete->setIcon(DesktopAppsGlyphs::icon(DesktopAppsGlyphs::Glyph::trash,
                                              kIcon,
                                              ThemeScope::of(parent).scheme.onSurfaceVariant,
                                              parent));
    // Blocked while any app is busy and while this very file is being deleted, so a second click
    // can't ask for the same deletion again.
    m_delete->setEnabled(!state.busyId() && !state.isDeleting(download.file));
    // Takes the download by value: the handler runs after the constructor's reference may have
    // ended. The state is captured by reference.
    connect(m_delete, &QToolButton::clicked, this, [&state, download] {
        state.deleteDownload(download);
    });
    row->addWidget(m_delete, 0, Qt::AlignVCenter);
}
