/*
 * Offers the installed filter, the download manager switch and a new check in two forms, chips
 * with a text button for wide windows and icon buttons for narrow ones. The constructor builds
 * both and chooseForm() shows one of them. Input goes straight to DesktopAppsPanelState, and
 * refresh() copies its flags back into both forms, so the hidden one is already right when it
 * appears. The toolbar does not connect to changed() itself: refresh() has to be called after the
 * state changes. An event filter on the top-level window repeats the choice of form on every
 * resize.
 */
#include "features/marketplace/desktop/panel/desktop_apps_toolbar.h"

#include "features/marketplace/controls/marketplace_filter_chip.h"
#include "features/marketplace/desktop/panel/desktop_apps_glyphs.h"
#include "features/marketplace/desktop/panel/desktop_apps_panel_state.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace VantleToken;
using Glyph = DesktopAppsGlyphs::Glyph;

namespace {

constexpr int kIcon = 20;

// The button shows only an icon, so the tip also serves as its name for screen readers. It has no
// parent until a layout takes it.
QToolButton *iconButton(const QString &name, const QString &tip)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIconSize(QSize(kIcon, kIcon));
    button->setMinimumSize(kCompactControlHeight, kCompactControlHeight);
    return button;
}

} // namespace

DesktopAppsToolbar::DesktopAppsToolbar(DesktopAppsPanelState &state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"desktop-apps-toolbar"_s);
    const MarketplaceTexts texts = MarketplaceTexts::forLocale();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Created without a parent; adding it to the outer layout below makes the toolbar its owner.
    m_wideForm = new QWidget;
    auto *wide = new QHBoxLayout(m_wideForm);
    wide->setContentsMargins(0, 0, 0, 0);
    wide->setSpacing(kPaddingS);
    m_installedChip = new MarketplaceFilterChip(texts.desktopFilterInstalled());
    m_installedChip->setObjectName(u"desktop-apps-installed-chip"_s);
    m_downloadsChip = new MarketplaceFilterChip(
        texts.desktopDownloadManager(),
        DesktopAppsGlyphs::draw(Glyph::downloadOutlined, MarketplaceFilterChip::kIconSize));
    m_downloadsChip->setObjectName(u"desktop-apps-downloads-chip"_s);
    m_checkAgain = new QPushButton(texts.desktopCheckAgain());
    m_checkAgain->setObjectName(u"desktop-apps-check-again"_s);
    m_checkAgain->setProperty("variant", u"text"_s);
    wide->addWidget(m_installedChip);
    wide->addWidget(m_downloadsChip);
    wide->addWidget(m_checkAgain);
    layout->addWidget(m_wideForm);

    m_compactForm = new QWidget;
    auto *compact = new QHBoxLayout(m_compactForm);
    compact->setContentsMargins(0, 0, 0, 0);
    compact->setSpacing(kPaddingXs);
    m_installedButton =
        iconButton(u"desktop-apps-installed-button"_s, texts.desktopFilterInstalled());
    m_downloadsButton =
        iconButton(u"desktop-apps-downloads-button"_s, texts.desktopDownloadManager());
    m_refreshButton = iconButton(u"desktop-apps-refresh-button"_s, texts.desktopCheckAgain());
    compact->addWidget(m_installedButton);
    compact->addWidget(m_downloadsButton);
    compact->addWidget(m_refreshButton);
    layout->addWidget(m_compactForm);

    // toggled also fires when code changes the check mark, which is why refresh() blocks the
    // chips' signals.
    connect(m_installedChip, &QAbstractButton::toggled, this, [this](bool checked) {
        m_state.selectInstalled(checked);
    });
    connect(m_downloadsChip, &QAbstractButton::toggled, this, [this](bool checked) {
        m_state.setShowDownloads(checked);
    });
    // The icon buttons hold no check mark of their own, so a click inverts the value read from the
    // state.
    connect(m_installedButton, &QToolButton::clicked, this, [this] {
        m_state.selectInstalled(!m_state.installedOnly());
    });
    connect(m_downloadsButton, &QToolButton::clicked, this, [this] {
        m_state.setShowDownloads(!m_state.showDownloads());
    });
    // Cast to their common base so that one loop can connect two different button types.
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(m_checkAgain),
                                    static_cast<QAbstractButton *>(m_refreshButton)}) {
        connect(button, &QAbstractButton::clicked, this, [this] {
            runDetached(m_state.refresh(), u"[marketplace] desktop refresh"_s);
        });
    }
    // A first choice only: followWindow() repeats it when the toolbar has got its real window.
    chooseForm();
    refresh();
}

DesktopAppsToolbar::~DesktopAppsToolbar() = default;

bool DesktopAppsToolbar::isWideFor(int windowWidth, qreal textScale)
{
    // The limit grows with the text: at a scale of 1.5 the window needs one and a half times
    // kWideFrom. A width exactly at the limit counts as wide.
    return windowWidth >= kWideFrom * textScale;
}

void DesktopAppsToolbar::refresh()
{
    {
        // Without the blockers, setChecked() would call back into selectInstalled(), which emits
        // installedFilterChanged() and sends the page back to its first page although the user
        // touched nothing.
        const QSignalBlocker installed(m_installedChip);
        const QSignalBlocker downloads(m_downloadsChip);
        m_installedChip->setChecked(m_state.installedOnly());
        m_downloadsChip->setChecked(m_state.showDownloads());
    }
    // A check requested while one runs would be dropped by the state, so both buttons are disabled
    // until it ends.
    m_checkAgain->setEnabled(!m_state.refreshing());
    m_refreshButton->setEnabled(!m_state.refreshing());
    // Read on each call, so icons drawn after a theme change take the new colour.
    const QColor color = ThemeScope::of(this).scheme.onSurface;
    m_checkAgain->setIcon(DesktopAppsGlyphs::icon(Glyph::refresh, kIcon, color, this));
    // With no check mark to show, the icon button signals an active filter by its glyph.
    m_installedButton->setIcon(DesktopAppsGlyphs::icon(
        m_state.installedOnly() ? Glyph::checkCircle : Glyph::apps, kIcon, color, this));
    m_downloadsButton->setIcon(DesktopAppsGlyphs::icon(
        m_state.showDownloads() ? Glyph::downloadForOffline : Glyph::downloadOutlined,
        kIcon,
        color,
        this));
    m_refreshButton->setIcon(DesktopAppsGlyphs::icon(Glyph::refresh, kIcon, color, this));
}

void DesktopAppsToolbar::chooseForm()
{
    // Measures the window instead of the toolbar, whose own width may depend on the form it is
    // showing.
    const QWidget *window = this->window();
    m_wide = isWideFor(window ? window->width() : width(), VantleTextScaleBoundary::of(this));
    m_wideForm->setVisible(m_wide);
    m_compactForm->setVisible(!m_wide);
}

void DesktopAppsToolbar::followWindow()
{
    QWidget *window = this->window();
    if (window == m_window)
        return;
    // Leaves the former window first; otherwise its resizes would still arrive here after the
    // toolbar has moved.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window && m_window != this)
        m_window->installEventFilter(this);
    chooseForm();
}

bool DesktopAppsToolbar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        chooseForm();
    // The resize is only observed; the base class decides the result, so the window still handles
    // its own event.
    return QWidget::eventFilter(watched, event);
}

void DesktopAppsToolbar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // ParentChange reaches only the widget that was moved itself. If an ancestor was put into
    // another window, the new window is noticed here, at the next show.
    followWindow();
}

bool DesktopAppsToolbar::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        followWindow();
    return QWidget::event(event);
}
