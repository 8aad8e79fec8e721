/*
 * Builds the card of one catalogue app from the app's data and a set of options, and turns clicks
 * into signals for the page to act on. The rules of MarketplaceCardPresentation decide which
 * trailing button appears, what the primary button says and whether it is enabled. The constructor
 * lays everything out once and there are no setters, so a changed state calls for a new card. The
 * private menu is built on demand from the stored copy of the app, in a coroutine that waits for a
 * choice and then emits it.
 */
#include "features/marketplace/page/marketplace_app_card.h"

#include "features/marketplace/controls/marketplace_glyphs.h"
#include "features/marketplace/lineup/marketplace_lineup_actions.h"
#include "features/marketplace/lineup/marketplace_lineup_card.h"
#include "features/marketplace/lineup/marketplace_lineup_header.h"
#include "features/marketplace/lineup/marketplace_lineup_heading.h"
#include "features/marketplace/page/marketplace_artwork.h"
#include "features/marketplace/page/marketplace_artwork_rules.h"
#include "features/marketplace/page/marketplace_page_keys.h"
#include "features/marketplace/page/marketplace_status_texts.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/detached_task.h"
#include "core/images/cached_network_image_provider.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;
using namespace MarketplaceCardPresentation;
using Glyph = MarketplaceGlyphs::Glyph;

namespace {

constexpr int kIcon = 18;

// Refresh and spinner share one glyph. Download leaves the switch and meets the final return,
// which also covers a value outside the enum; with no default label, compilers can still warn
// about an enumerator that was left out.
Glyph primaryGlyph(PrimaryIcon icon)
{
    switch (icon) {
    case PrimaryIcon::open:
        return Glyph::open;
    case PrimaryIcon::plus:
        return Glyph::plus;
    case PrimaryIcon::info:
        return Glyph::info;
    case PrimaryIcon::play:
        return Glyph::play;
    case PrimaryIcon::refresh:
    case PrimaryIcon::spinner:
        return Glyph::refresh;
    case PrimaryIcon::download:
        break;
    }
    return Glyph::download;
}

// The checked state matters for autoPause alone, which shows a check mark when on and an empty
// circle when off. Uninstall leaves the switch for the trash glyph.
Glyph menuGlyph(const MenuEntry &entry)
{
    switch (entry.action) {
    case MenuAction::pause:
        return Glyph::pause;
    case MenuAction::resume:
        return Glyph::play;
    case MenuAction::upgrade:
        return Glyph::refresh;
    case MenuAction::autoPause:
        return entry.checked ? Glyph::check : Glyph::emptyCircle;
    case MenuAction::uninstall:
        break;
    }
    return Glyph::trash;
}

// Makes a button with an icon and no text, so the tip also serves as its accessible name. The
// button has no parent yet, which is why the theme is read from context instead.
QToolButton *iconButton(Glyph glyph, const QString &tip, const QString &name, QWidget *context)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIconSize(QSize(kIcon, kIcon));
    button->setIcon(
        MarketplaceGlyphs::icon(glyph, kIcon, ThemeScope::of(context).scheme.onSurface, context));
    return button;
}

} // namespace

MarketplaceAppCard::MarketplaceAppCard(const MarketplaceApp &app, Options options, QWidget *parent)
    : QWidget(parent), m_appId(app.id), m_app(app)
{
    setObjectName(MarketplacePageKeys::card(app.slug));
    // The leading colons are needed: the new variable already hides the function of the same name
    // in its own initialiser.
    const AppStrings &strings = ::strings(parent);
    const MarketplaceTexts texts(strings);
    const QString language = options.languageCode;

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new MarketplaceLineupHeader(options.index, app.localizedCategory(language)));
    column->addWidget(new MarketplaceArtwork(app,
                                             statusOf(app, options.starting),
                                             options.apiBase,
                                             options.assetHeaders,
                                             options.cache,
                                             parent));

    // Each case must set m_trailing before the heading is built below, because the heading takes
    // the button. The manage and menu buttons are disabled while the app is busy; the details
    // button stays usable.
    m_trailingKind = trailing(app, options.canManage);
    switch (m_trailingKind) {
    case Trailing::manage: {
        QToolButton *manage = iconButton(
            Glyph::settings, texts.manageApp(), u"marketplace-manage-"_s + app.slug, parent);
        manage->setEnabled(!options.busy);
        connect(manage, &QToolButton::clicked, this, [this] { Q_EMIT manageRequested(); });
        m_trailing = manage;
        break;
    }
    case Trailing::privateMenu: {
        QToolButton *menu =
            iconButton(Glyph::more, texts.manageApp(), u"marketplace-menu-"_s + app.slug, parent);
        menu->setEnabled(!options.busy);
        // The slot returns nothing and cannot co_await, so the coroutine is handed to runDetached.
        connect(menu, &QToolButton::clicked, this, [this] {
            runDetached(openPrivateMenu(), u"[marketplace] private menu"_s);
        });
        m_trailing = menu;
        break;
    }
    case Trailing::details: {
        QToolButton *details =
            iconButton(Glyph::more, texts.appDetails(), u"marketplace-more-"_s + app.slug, parent);
        connect(details, &QToolButton::clicked, this, [this, details] {
            Q_EMIT detailsRequested(details);
        });
        m_trailing = details;
        break;
    }
    }
    // Trimmed so that a summary made of spaces counts as empty and the category is shown in its
    // place.
    const QString summary = app.localizedSummary(language).trimmed();
    column->addWidget(
        new MarketplaceLineupHeading(app.localizedDisplayName(language),
                                     summary.isEmpty() ? app.localizedCategory(language) : summary,
                                     m_trailing));
    // Takes up spare height below the heading, which keeps the content at the top of a tall card.
    column->addStretch(1);

    // While the app is starting, that status replaces the label that primaryLabel would give.
    m_primary = new QPushButton(options.starting
                                    ? texts.statusStarting()
                                    : MarketplaceStatusTexts::primary(primaryLabel(app), strings));
    m_primary->setObjectName(MarketplacePageKeys::primaryAction(app.slug));
    const VantleAppTheme &theme = ThemeScope::of(parent);
    // Busy alone overrides the icon. An app that is starting but not busy shows the starting text
    // beside its usual icon.
    const Glyph glyph = options.busy ? Glyph::refresh : primaryGlyph(primaryIcon(app));
    m_primary->setIcon(
        MarketplaceGlyphs::icon(glyph, kIcon, theme.components.filledButton.foreground, parent));
    m_primary->setEnabled(!primaryDisabled(app, options.busy, options.starting));
    connect(m_primary, &QPushButton::clicked, this, [this] { Q_EMIT primaryRequested(m_primary); });
    auto *details = new QPushButton;
    details->setObjectName(u"marketplace-details-"_s + app.slug);
    details->setProperty("variant", u"outlined"_s);
    details->setToolTip(texts.appDetails());
    details->setAccessibleName(texts.appDetails());
    details->setIcon(MarketplaceGlyphs::icon(Glyph::info, kIcon, theme.scheme.onSurface, parent));
    connect(details, &QPushButton::clicked, this, [this, details] {
        Q_EMIT detailsRequested(details);
    });

    // Stays empty when there is no cache or when the icon's address does not resolve against
    // apiBase; the card is then built without a logo. The request headers are worked out for the
    // resolved address, not passed on as they came.
    std::optional<CachedNetworkImageProvider> logo;
    if (options.cache) {
        if (const std::optional<QUrl> url =
                MarketplaceArtworkRules::resolveAsset(app.iconUrl, options.apiBase))
            logo = CachedNetworkImageProvider(
                *options.cache,
                url->toString(QUrl::FullyEncoded),
                MarketplaceArtworkRules::assetHeaders(*url, options.apiBase, options.assetHeaders));
    }
    auto *card = new MarketplaceLineupCard(
        logo, content, new MarketplaceLineupActions(m_primary, details), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
}

// Builds the menu, shows it as a dialog and resumes when it closes. The strings and theme
// references are used before the wait and not after it, and code added below the wait should keep
// to that.
QCoro::Task<> MarketplaceAppCard::openPrivateMenu()
{
    // The card can be destroyed while the menu is open, and this pointer then turns null.
    const QPointer<MarketplaceAppCard> self(this);
    const AppStrings &strings = ::strings(this);
    auto *menu = new QWidget;
    menu->setObjectName(u"marketplace-private-menu"_s);
    auto *column = new QVBoxLayout(menu);
    column->setContentsMargins(kPaddingS, kPaddingS, kPaddingS, kPaddingS);
    column->setSpacing(0);
    const VantleAppTheme &theme = ThemeScope::of(this);
    for (const MenuEntry &entry : menuEntries(m_app)) {
        const bool danger = entry.action == MenuAction::uninstall;
        auto *item = new QPushButton(MarketplaceStatusTexts::menu(entry.action, strings));
        // The name ends in the number of the enumerator, so reordering MenuAction changes the
        // object names.
        item->setObjectName(u"marketplace-menu-entry-"_s + QString::number(int(entry.action)));
        item->setProperty("variant", u"text"_s);
        item->setMinimumHeight(kControlHeight);
        const QColor color = danger ? theme.scheme.error : theme.scheme.onSurface;
        item->setIcon(MarketplaceGlyphs::icon(menuGlyph(entry), kIcon, color, this));
        // The icon already has its colour; the style sheet gives the text of the uninstall entry
        // the same error colour.
        if (danger)
            item->setStyleSheet(u"color: %1;"_s.arg(color.name()));
        // The entry lives for one turn of the loop, so the click handler keeps its own copy of the
        // number. It travels as an int to match showAppDialog<int> and is cast back to MenuAction
        // after the wait.
        const int action = int(entry.action);
        // With the menu as context object, the connection ends when the menu is destroyed.
        connect(item, &QPushButton::clicked, menu, [menu, action] {
            if (AppNavigator *navigator = AppNavigator::of(menu))
                navigator->pop(QVariant(action));
        });
        column->addWidget(item);
    }
    AppDialogOptions options;
    options.anchorContext = m_trailing;
    QCoro::Task<std::optional<int>> shown = showAppDialog<int>(this, menu, std::move(options));
    const std::optional<int> picked = co_await std::move(shown);
    // The card is checked before any member is touched. A menu closed without a choice yields no
    // value, and nothing is emitted.
    if (!self || !picked)
        co_return;
    Q_EMIT privateActionRequested(MenuAction(*picked));
}
