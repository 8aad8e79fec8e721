/*
 * Puts a desktop-apps panel into a window where tests can find and click its views. Each record
 * the panel reports goes through a callback to the page, which empties its column and lays the
 * record's views out again; the page's Retry button calls the refresh of the latest record. The
 * harness creates the page first, and makePanel() then connects a panel to it, so a test can
 * script the fixture's services in between. The counters for builds and filter changes tell how
 * often the panel called back.
 */
#pragma once

#include "desktop_panel_fixture.h"

#include "features/marketplace/desktop/panel/desktop_apps_panel.h"
#include "features/marketplace/lineup/marketplace_lineup_grid.h"

#include "core/detached_task.h"
#include "core/images/image_file_cache.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/navigation/app_navigator.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// Stands in for the marketplace page: lays the panel's record out as the "Desktop apps"
// filter does (progress row, toolbar, download manager, the cards or the loading cards, the
// error line with its retry), inside a window with the string table, a theme and a navigator.
class DesktopPanelTestPage : public QWidget
{
public:
    explicit DesktopPanelTestPage(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("desktop-test-page"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(16, 16, 16, 16);
        m_column->setSpacing(8);
        m_grid = new MarketplaceLineupGrid;
        m_error = new QLabel(QStringLiteral("Desktop apps could not be loaded."));
        m_error->setObjectName(QStringLiteral("test-desktop-error"));
        m_retry = new QPushButton(QStringLiteral("Retry"));
        m_retry->setObjectName(QStringLiteral("test-desktop-retry"));
        // Reads m_record at the time of the click, so it uses the latest refresh and does nothing
        // when the record has none. The returned task runs detached because a slot cannot await
        // it.
        QObject::connect(m_retry, &QPushButton::clicked, this, [this] {
            if (m_record.refresh)
                runDetached(m_record.refresh());
        });
    }

    void build(const DesktopAppsPanelRecord &record)
    {
        // Kept as a copy, since Retry needs it after the panel's callback has returned.
        m_record = record;
        ++builds;
        // Take everything out; the record's views are placed again in order.
        while (QLayoutItem *item = m_column->takeAt(0))
            delete item;
        if (record.downloadProgress) {
            // Moving a widget to a new parent hides it, which is why this block and the ones like
            // it end with show().
            record.downloadProgress->setParent(this);
            m_column->addWidget(record.downloadProgress);
            record.downloadProgress->show();
        }
        if (record.toolbarActions) {
            record.toolbarActions->setParent(this);
            m_column->addWidget(record.toolbarActions, 0, Qt::AlignRight);
            record.toolbarActions->show();
        }
        if (record.downloadManager) {
            record.downloadManager->setParent(this);
            m_column->addWidget(record.downloadManager);
            record.downloadManager->show();
        }
        // A reload hides the previous error: with loadError and loading both set, neither the
        // message nor Retry is visible.
        const bool errorShown = record.loadError && !record.loading;
        m_error->setVisible(errorShown);
        m_retry->setVisible(errorShown);
        m_column->addWidget(m_error);
        m_column->addWidget(m_retry, 0, Qt::AlignLeft);
        QList<QWidget *> cards;
        // Counts the entries that are offered a card, not their index in the record. With
        // installedOnly set and entries A (not installed) and B (installed), B gets position 0. An
        // entry whose buildCard() returns null still uses up its number.
        qint64 position = 0;
        for (const DesktopAppsPanelRecord::Entry &entry : record.entries) {
            if (record.installedOnly && !entry.installed)
                continue;
            if (QWidget *card = entry.buildCard(position++))
                cards.append(card);
        }
        // The loading cards stand in only while there is nothing to show; a reload that already
        // has cards keeps them on screen.
        const bool placeholder = record.loading && cards.isEmpty();
        if (record.loadingPlaceholder) {
            record.loadingPlaceholder->setVisible(placeholder);
            if (placeholder) {
                record.loadingPlaceholder->setParent(this);
                m_column->addWidget(record.loadingPlaceholder);
                record.loadingPlaceholder->show();
            }
        }
        m_grid->setCards(cards);
        m_column->addWidget(m_grid);
        m_column->addStretch(1);
    }

    QVBoxLayout *m_column = nullptr;
    MarketplaceLineupGrid *m_grid = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_retry = nullptr;
    DesktopAppsPanelRecord m_record;
    int builds = 0;
};

// A window holding the test page and its panel over a panel fixture's services.
struct DesktopPanelHarness
{
    // Nests window, theme, navigator and page from the outside in, so that the page finds the
    // strings, the theme and the navigator among its parents.
    explicit DesktopPanelHarness(VantleBrightness brightness = VantleBrightness::Light,
                                 const AppStrings &texts = AppStrings::english())
        : window(texts)
    {
        theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        page = new DesktopPanelTestPage;
        navigator->push(AppRoute::page(page));
        window.resize(1200, 1000);
    }

    // Makes the panel (a fresh state over the fixture's services) and starts it.
    void makePanel()
    {
        // The services are passed by reference or pointer from the fixture and the harness, so the
        // panel must not outlive either. Its record callback uses page, which the constructor has
        // already set.
        panel = new DesktopAppsPanel(
            DesktopAppsPanel::Services{.marketplace = *fixture.market.marketplace,
                                       .desktopApps = *fixture.desktop.service,
                                       .imageCache = &imageCache,
                                       .lifecycle = &fixture.lifecycle},
            QString::fromLatin1(DesktopPanelFixture::kScope),
            [this](const DesktopAppsPanelRecord &record) { page->build(record); },
            [this] { ++filterChanges; },
            page);
        panel->start();
    }

    void show()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    template <typename T = QWidget> T *find(const QString &name) const
    {
        // Searches the whole tree below the window by object name, so views are found wherever
        // build() has placed them; null when there is no match.
        return window.findChild<T *>(name);
    }

    // Members are destroyed from the bottom up: the window and the widgets in it go first, then
    // the image cache and its folder, and the services the panel refers to last.
    DesktopPanelFixture fixture;
    QTemporaryDir cacheFolder;
    // Takes its path from cacheFolder, which therefore has to be declared before it.
    ImageFileCache imageCache{cacheFolder.filePath(QStringLiteral("images"))};
    AppStringsScope window;
    ThemeScope *theme = nullptr;
    AppNavigator *navigator = nullptr;
    DesktopPanelTestPage *page = nullptr;
    DesktopAppsPanel *panel = nullptr;
    int filterChanges = 0;
};
