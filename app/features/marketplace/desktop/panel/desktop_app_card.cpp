/*
 * Assembles the card from lineup widgets and keeps it in step with a DesktopAppCardModel. The
 * constructor lays out a fixed column once, and the rebuild functions fill its slots from m_model.
 * setModel() compares the old model with the new one and refills the slots whose inputs differ,
 * while the buttons are updated in place on any change. Clicks do no work here: they become
 * runRequested or chooseRequested, and whoever is connected acts on them.
 */
#include "features/marketplace/desktop/panel/desktop_app_card.h"

#include "features/marketplace/desktop/panel/desktop_apps_glyphs.h"
#include "features/marketplace/lineup/marketplace_lineup_actions.h"
#include "features/marketplace/lineup/marketplace_lineup_artwork.h"
#include "features/marketplace/lineup/marketplace_lineup_card.h"
#include "features/marketplace/lineup/marketplace_lineup_cover.h"
#include "features/marketplace/lineup/marketplace_lineup_header.h"
#include "features/marketplace/lineup/marketplace_lineup_heading.h"
#include "features/marketplace/lineup/marketplace_lineup_status.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/images/image_file_cache.h"
#include "core/theme/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Glyph = DesktopAppsGlyphs::Glyph;

namespace {

constexpr int kPillInset = 16;
constexpr int kPillTop = 12;
constexpr int kCoverIcon = 28;
constexpr int kButtonIcon = 18;
constexpr int kPillIcon = 14;

// Without a cache or an address there is no provider, and the artwork or logo widget is built with
// an empty optional instead of an image.
std::optional<CachedNetworkImageProvider> imageOf(ImageFileCache *cache,
                                                  const std::optional<QString> &url)
{
    if (!cache || !url)
        return std::nullopt;
    return CachedNetworkImageProvider(*cache, *url);
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// new Icon value. The download case shares the final return.
Glyph glyphOf(DesktopAppCardModel::Icon icon)
{
    switch (icon) {
    case DesktopAppCardModel::Icon::busy:
        return Glyph::busy;
    case DesktopAppCardModel::Icon::open:
        return Glyph::open;
    case DesktopAppCardModel::Icon::ready:
        return Glyph::ready;
    case DesktopAppCardModel::Icon::download:
        break;
    }
    return Glyph::download;
}

// The tertiary colour, or the secondary one where a theme has none.
QColor busyColor(const VantleColorScheme &scheme)
{
    return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
}

} // namespace

DesktopAppCard::DesktopAppCard(const DesktopAppCardModel &model,
                               qint64 position,
                               ImageFileCache *cache,
                               QWidget *parent)
    : QWidget(parent), m_model(model), m_position(position)
{
    setObjectName(u"desktop-app-card-"_s + model.appId);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The header and heading sit in layouts of their own, so that their widgets can be deleted and
    // replaced later without disturbing the order of the cover, pill and buttons around them.
    m_headerSlot = new QVBoxLayout;
    m_headerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_headerSlot);
    const QColor primary = ThemeScope::of(parent).scheme.primary;
    column->addWidget(new MarketplaceLineupCover(
        new MarketplaceLineupArtwork(primary, imageOf(cache, model.previewUrl), QString()),
        DesktopAppsGlyphs::draw(Glyph::apps, kCoverIcon)));
    // A widget rather than a bare layout, because hiding it also takes away the pill's top margin
    // of 12 when there is no pill.
    m_pillHolder = new QWidget;
    m_pillRow = new QHBoxLayout(m_pillHolder);
    m_pillRow->setContentsMargins(kPillInset, kPillTop, kPillInset, 0);
    // This stretch stays the last item of the row for the card's whole life. It pushes the pill to
    // the leading edge, and rebuildPill() counts on finding it there.
    m_pillRow->addStretch(1);
    column->addWidget(m_pillHolder);
    m_headingSlot = new QVBoxLayout;
    m_headingSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_headingSlot);
    column->addStretch(1);

    m_primary = new QPushButton;
    m_primary->setObjectName(u"desktop-app-primary"_s);
    m_secondary = new QPushButton;
    m_secondary->setObjectName(u"desktop-app-choose"_s);
    m_secondary->setProperty("variant", u"outlined"_s);
    connect(m_primary, &QPushButton::clicked, this, [this] {
        // m_model is read at the moment of the click, so the same connection follows later
        // setModel() calls. Without a main action the button opens the choice, passing itself as
        // the context.
        if (m_model.hasMainAction)
            Q_EMIT runRequested();
        else
            Q_EMIT chooseRequested(m_primary);
    });
    connect(
        m_secondary, &QPushButton::clicked, this, [this] { Q_EMIT chooseRequested(m_secondary); });
    auto *actions = new MarketplaceLineupActions(m_primary, m_secondary);

    m_card = new MarketplaceLineupCard(imageOf(cache, model.logoUrl), content, actions, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    // These calls use the slots and both buttons without null checks, so they must come after all
    // of them are created. setModel() and setPosition() call the same functions again later.
    rebuildHeader();
    rebuildPill();
    rebuildHeading();
    refreshActions();
}

DesktopAppCard::~DesktopAppCard() = default;

// Used by the header and, when the subtitle is empty, by the heading as well. A changed category
// therefore has to rebuild both.
QString DesktopAppCard::categoryLabel() const
{
    return m_model.category.value_or(MarketplaceTexts::forLocale().desktopCategoryDefault());
}

void DesktopAppCard::setModel(const DesktopAppCardModel &model)
{
    if (model == m_model)
        return;
    // The rebuild functions read m_model, so it must be replaced before they run. The copy keeps
    // the previous values for the comparisons below.
    const DesktopAppCardModel old = m_model;
    m_model = model;
    if (old.category != model.category)
        rebuildHeader();
    if (old.pill != model.pill)
        rebuildPill();
    // The category counts here too, since its label stands in for an empty subtitle.
    if (old.name != model.name || old.subtitle != model.subtitle || old.hint != model.hint ||
        old.failure != model.failure || old.category != model.category)
        rebuildHeading();
    refreshActions();
}

void DesktopAppCard::setPosition(qint64 position)
{
    if (position == m_position)
        return;
    m_position = position;
    rebuildHeader();
}

void DesktopAppCard::rebuildHeader()
{
    // takeAt() unlinks the item but deletes nothing, so both the widget and its layout item are
    // freed here. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = m_headerSlot->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_headerSlot->addWidget(new MarketplaceLineupHeader(m_position, categoryLabel()));
}

void DesktopAppCard::rebuildPill()
{
    // Stops at one item to spare the trailing stretch. With a pill shown the count is 2 and the
    // loop runs once; without one the count is 1 and it does not run.
    while (m_pillRow->count() > 1) {
        QLayoutItem *item = m_pillRow->takeAt(0);
        delete item->widget();
        delete item;
    }
    m_pillHolder->setVisible(m_model.pill != DesktopAppCardModel::Pill::none);
    if (m_model.pill == DesktopAppCardModel::Pill::none)
        return;
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    // These defaults serve the working and downloading pills, which change just the colour, while
    // installed and ready change just the glyph. Pill::none has already returned above and is
    // listed so that the switch covers the whole enum.
    Glyph glyph = Glyph::busy;
    QColor color = scheme.secondary;
    switch (m_model.pill) {
    case DesktopAppCardModel::Pill::working:
    case DesktopAppCardModel::Pill::downloading:
        color = busyColor(scheme);
        break;
    case DesktopAppCardModel::Pill::installed:
        glyph = Glyph::installed;
        break;
    case DesktopAppCardModel::Pill::ready:
    case DesktopAppCardModel::Pill::none:
        glyph = Glyph::ready;
        break;
    }
    auto *pill = new MarketplaceLineupStatus(
        pillText(m_model.pill), DesktopAppsGlyphs::draw(glyph, kPillIcon), color);
    pill->setObjectName(u"desktop-app-pill"_s);
    // Index 0 puts the pill in front of the stretch; appending it would push it to the far edge.
    m_pillRow->insertWidget(0, pill);
}

void DesktopAppCard::rebuildHeading()
{
    while (QLayoutItem *item = m_headingSlot->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QList<QWidget *> details;
    // The hint goes into the list before the failure, and both are present when the model carries
    // both.
    if (m_model.hint != DesktopAppCardModel::Hint::none) {
        auto *hint = new QLabel(hintText(m_model.hint));
        hint->setObjectName(u"desktop-app-hint"_s);
        hint->setWordWrap(true);
        // Set before the label is first shown, so that a style sheet rule selecting on this
        // property applies without polishing the label again.
        hint->setProperty("tone", u"muted"_s);
        details.append(hint);
    }
    if (m_model.failure) {
        auto *failure = new QLabel(failureText(*m_model.failure));
        failure->setObjectName(u"desktop-app-failure"_s);
        failure->setWordWrap(true);
        failure->setProperty("tone", u"error"_s);
        details.append(failure);
    }
    const QString subtitle = m_model.subtitle.isEmpty() ? categoryLabel() : m_model.subtitle;
    m_headingSlot->addWidget(
        new MarketplaceLineupHeading(m_model.name, subtitle, nullptr, details));
}

// Changes the two existing buttons instead of recreating them, so keyboard focus and the click
// connections survive. The icons are drawn anew on each call, with the theme colours in force at
// that time.
void DesktopAppCard::refreshActions()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const QColor onPrimary = theme.components.filledButton.foreground;
    const QColor outlined = theme.scheme.onSurface;
    m_primary->setText(labelText(m_model.primaryLabel));
    m_primary->setIcon(
        DesktopAppsGlyphs::icon(glyphOf(m_model.primaryIcon), kButtonIcon, onPrimary, this));
    m_primary->setEnabled(m_model.primaryEnabled);
    const QString choose = MarketplaceTexts::forLocale().desktopChooseDownload();
    m_secondary->setVisible(m_model.hasSecondary);
    m_secondary->setEnabled(m_model.secondaryEnabled);
    // The secondary button gets an icon but no text, so its meaning reaches the user through the
    // tooltip and screen readers through the accessible name.
    m_secondary->setToolTip(choose);
    m_secondary->setAccessibleName(choose);
    m_secondary->setIcon(DesktopAppsGlyphs::icon(Glyph::download, kButtonIcon, outlined, this));
}

QString DesktopAppCard::pillText(DesktopAppCardModel::Pill pill)
{
    const MarketplaceTexts texts = MarketplaceTexts::forLocale();
    switch (pill) {
    case DesktopAppCardModel::Pill::working:
        return texts.desktopPillWorking();
    case DesktopAppCardModel::Pill::downloading:
        return texts.desktopPillDownloading();
    case DesktopAppCardModel::Pill::installed:
        return texts.desktopPillInstalled();
    case DesktopAppCardModel::Pill::ready:
        return texts.desktopPillReady();
    case DesktopAppCardModel::Pill::none:
        break;
    }
    // Reached for Pill::none, which has no text. rebuildPill() returns before asking for it.
    return QString();
}

QString DesktopAppCard::labelText(DesktopAppCardModel::Label label)
{
    const MarketplaceTexts texts = MarketplaceTexts::forLocale();
    switch (label) {
    case DesktopAppCardModel::Label::open:
        return texts.desktopActionOpen();
    case DesktopAppCardModel::Label::working:
        return texts.desktopActionWorking();
    case DesktopAppCardModel::Label::downloading:
        return texts.desktopActionDownloading();
    case DesktopAppCardModel::Label::reopenInstaller:
        return texts.desktopActionReopenInstaller();
    case DesktopAppCardModel::Label::continueInstallation:
        return texts.desktopActionContinueInstallation();
    case DesktopAppCardModel::Label::chooseDownload:
        return texts.desktopChooseDownload();
    case DesktopAppCardModel::Label::noCompatibleInstallers:
        return texts.desktopNoCompatibleInstallers();
    }
    return QString();
}

QString DesktopAppCard::failureText(DesktopAppFailure failure)
{
    const MarketplaceTexts texts = MarketplaceTexts::forLocale();
    switch (failure) {
    case DesktopAppFailure::open:
        return texts.desktopFailureOpen();
    case DesktopAppFailure::install:
        return texts.desktopFailureInstall();
    case DesktopAppFailure::timeout:
        return texts.desktopFailureTimeout();
    case DesktopAppFailure::connection:
        return texts.desktopFailureConnection();
    case DesktopAppFailure::download:
        break;
    }
    // The download text doubles as the general one: any value without a case of its own ends up
    // here, so a failure is never shown as an empty label.
    return texts.desktopFailureDownload();
}

QString DesktopAppCard::hintText(DesktopAppCardModel::Hint hint)
{
    const MarketplaceTexts texts = MarketplaceTexts::forLocale();
    switch (hint) {
    case DesktopAppCardModel::Hint::diskImage:
        return texts.desktopHintDiskImage();
    case DesktopAppCardModel::Hint::installer:
        return texts.desktopHintInstaller();
    case DesktopAppCardModel::Hint::none:
        break;
    }
    return QString();
}
