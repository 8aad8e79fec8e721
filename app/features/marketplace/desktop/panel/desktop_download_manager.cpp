/*
 * Shows the saved installers in one card whose column is thrown away and rebuilt from the panel
 * state by refresh(). The widget doesn't subscribe to the state, so after the first fill in the
 * constructor a change shows only when refresh() is called again. Each row gets the state as well,
 * to send its delete request there. The state is held by reference and must outlive the widget.
 */
#include "features/marketplace/desktop/panel/desktop_download_manager.h"

#include "features/marketplace/desktop/panel/desktop_apps_panel_state.h"
#include "features/marketplace/desktop/panel/desktop_download_row.h"
#include "features/marketplace/desktop/panel/desktop_skeleton_block.h"
#include "features/marketplace/desktop/panel/desktop_skeleton_pulse.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/outlined_card.h"
#include "platform/desktop/desktop_divider.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

DesktopDownloadManager::DesktopDownloadManager(DesktopAppsPanelState &state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"desktop-download-manager"_s);
    setMaximumWidth(kMaxWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, kPaddingL);
    auto *card = new OutlinedCard(u"desktop-download-manager-card"_s, kPaddingL, 0);
    outer->addWidget(card);
    m_column = card->column();
    // Comes last because refresh() empties and fills m_column.
    refresh();
}

DesktopDownloadManager::~DesktopDownloadManager() = default;

void DesktopDownloadManager::refresh()
{
    // Later: the delete button that asked for this refresh may still be in its click.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop, so without hiding, the old widgets could still be
            // seen among the new ones until then.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() gives the item to the caller. Spacings are items without a widget, so for them
        // this is the whole cleanup.
        delete item;
    }
    const MarketplaceTexts texts = MarketplaceTexts::forLocale();
    auto *title = new QLabel(texts.desktopDownloadManager());
    title->setObjectName(u"desktop-download-manager-title"_s);
    title->setFont(ThemeScope::of(this).textTheme.titleMedium.font());
    m_column->addWidget(title);
    // Loading doesn't hide what is already known: rows for the current downloads() still follow
    // below the placeholder.
    if (m_state.loadingDownloads()) {
        auto *blocks = new QWidget;
        auto *lines = new QVBoxLayout(blocks);
        lines->setContentsMargins(0, kPaddingS, 0, 0);
        lines->setSpacing(kPaddingS);
        lines->addWidget(new DesktopSkeletonBlock(220, 14));
        lines->addWidget(new DesktopSkeletonBlock(96, 10));
        m_column->addWidget(new DesktopSkeletonPulse(texts.desktopLoadingDownloads(), blocks));
    }
    // One line at most; a failed delete wins when both flags are set.
    if (m_state.deleteFailed() || m_state.downloadsFailed()) {
        auto *failure = new QLabel(m_state.deleteFailed() ? texts.desktopDeleteFailed()
                                                          : texts.desktopDownloadsFailed());
        failure->setObjectName(u"desktop-download-manager-failure"_s);
        failure->setProperty("tone", u"error"_s);
        failure->setWordWrap(true);
        m_column->addWidget(failure);
    }
    // The empty text appears only when the list is known to be empty: not while loading, not after
    // a failed load, and not while a download with a label is running.
    if (!m_state.loadingDownloads() && !m_state.downloadsFailed() &&
        m_state.downloads().isEmpty() && !m_state.progressLabel()) {
        auto *empty = new QLabel(texts.desktopNoDownloads());
        empty->setObjectName(u"desktop-download-manager-empty"_s);
        empty->setProperty("tone", u"muted"_s);
        m_column->addSpacing(kPaddingS);
        m_column->addWidget(empty);
    }
    for (const DesktopDownload &download : m_state.downloads()) {
        m_column->addSpacing(kPaddingM);
        m_column->addWidget(new DesktopDivider(Qt::Horizontal));
        m_column->addSpacing(kPaddingS);
        // The row reads its theme from the parent passed here, before addWidget() moves it into
        // the card.
        m_column->addWidget(new DesktopDownloadRow(m_state, download, this));
    }
}
