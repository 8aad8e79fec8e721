/*
 * Turns typing and chip presses into queryChanged and filterSelected, and lays the field and the
 * chips out for the width at hand. The constructor fills m_chips, and chip(), setFilter() and
 * refreshTexts() walk that list, so the chips must exist before the last two run. State pushed in
 * through setFilter() makes no signal, so a listener can answer filterSelected with it and start
 * no loop. Each resize runs arrange(), which weighs the width against the text scale.
 */
#include "features/marketplace/page/marketplace_filters.h"

#include "features/marketplace/controls/marketplace_chip_runs.h"
#include "features/marketplace/controls/marketplace_filter_chip.h"
#include "features/marketplace/controls/marketplace_glyphs.h"
#include "features/marketplace/page/marketplace_page_keys.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/outlined_card.h"
#include "platform/scope_follower.h"

#include <QAction>
#include <QBoxLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace VantleToken;
using Glyph = MarketplaceGlyphs::Glyph;

namespace {

// Width left to the search field when the chips stand beside it; arrange() multiplies it by the
// text scale.
constexpr int kSearchBeside = 240;

} // namespace

MarketplaceFilters::MarketplaceFilters(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"marketplace-filters"_s);
    const MarketplaceTexts texts = MarketplaceTexts::of(parent);
    const QColor muted = ThemeScope::of(parent).scheme.onSurfaceVariant;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new OutlinedCard(u"marketplace-filters-card"_s, kPaddingM, 0);
    outer->addWidget(card);
    auto *inner = new QWidget;
    card->column()->addWidget(inner);
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, inner);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kPaddingM);

    m_search = new QLineEdit;
    m_search->setObjectName(MarketplacePageKeys::kSearch);
    m_search->setPlaceholderText(texts.searchHint());
    m_search->setAccessibleName(texts.searchHint());
    m_search->addAction(MarketplaceGlyphs::icon(Glyph::search, 18, muted, parent),
                        QLineEdit::LeadingPosition);
    // A child of the field and in no layout, so resizeEvent() has to place it by hand.
    m_clear = new QToolButton(m_search);
    m_clear->setObjectName(u"marketplace-search-clear"_s);
    m_clear->setToolTip(texts.searchClear());
    m_clear->setAccessibleName(texts.searchClear());
    m_clear->setIcon(MarketplaceGlyphs::icon(Glyph::clear, 16, muted, parent));
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->hide();
    connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    // Runs for typed text and for clear() alike: a press on the clear button empties the field,
    // which hides the button and sends an empty query.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        Q_EMIT queryChanged(text);
    });
    m_layout->addWidget(m_search, 1);

    m_chipRow = new QWidget;
    auto *chips = new WrapLayout(kMarketplaceChipRuns, m_chipRow);
    // The order of this table is the order of the chips on screen and in m_chips.
    const QList<std::tuple<MarketplaceFilter, QString, Glyph>> tabs = {
        {MarketplaceFilter::all, texts.tabAll(), Glyph::grid},
        {MarketplaceFilter::desktop, texts.tabDesktop(), Glyph::desktop},
        {MarketplaceFilter::apps, texts.tabApps(), Glyph::apps},
        {MarketplaceFilter::workflows, texts.tabWorkflows(), Glyph::workflow}};
    for (const auto &[filter, label, glyph] : tabs) {
        auto *chip = new MarketplaceFilterChip(
            label, MarketplaceGlyphs::draw(glyph, MarketplaceFilterChip::kIconSize));
        // section() takes what follows the dot: "MarketplaceFilter.apps" gives
        // "marketplace-tab-apps".
        chip->setObjectName(u"marketplace-tab-"_s + toText(filter).section(u'.', 1));
        const MarketplaceFilter chosen = filter;
        // Other chips are not unchecked here; that takes a call of setFilter().
        connect(chip, &QAbstractButton::toggled, this, [this, chip, chosen](bool checked) {
            // Pressing the chosen chip chooses it again; it stays chosen.
            if (!checked) {
                // Without the blocker, checking the chip again would emit toggled once more and
                // filterSelected would go out twice for one press.
                const QSignalBlocker blocker(chip);
                chip->setChecked(true);
            }
            Q_EMIT filterSelected(chosen);
        });
        chips->addWidget(chip);
        m_chips.append({filter, chip});
    }
    m_layout->addWidget(m_chipRow);
    setFilter(MarketplaceFilter::all);
    // The callback uses this widget, which owns the follower, so both end together.
    m_scopes =
        std::make_unique<ScopeFollower>(this, ScopeFollower::texts([this] { refreshTexts(); }));
    refreshTexts();
}

void MarketplaceFilters::refreshTexts()
{
    const MarketplaceTexts texts = MarketplaceTexts::of(this);
    m_search->setPlaceholderText(texts.searchHint());
    m_search->setAccessibleName(texts.searchHint());
    m_clear->setToolTip(texts.searchClear());
    m_clear->setAccessibleName(texts.searchClear());
    for (const auto &[filter, chip] : m_chips) {
        switch (filter) {
        case MarketplaceFilter::all:
            chip->setText(texts.tabAll());
            break;
        case MarketplaceFilter::desktop:
            chip->setText(texts.tabDesktop());
            break;
        case MarketplaceFilter::apps:
            chip->setText(texts.tabApps());
            break;
        case MarketplaceFilter::workflows:
            chip->setText(texts.tabWorkflows());
            break;
        }
        // A new label can change the chip's size hint, and this has the layout ask for it again.
        chip->updateGeometry();
    }
}

// Gives null for a value without a chip; after the constructor each of the four values has one.
MarketplaceFilterChip *MarketplaceFilters::chip(MarketplaceFilter filter) const
{
    for (const auto &[each, chip] : m_chips) {
        if (each == filter)
            return chip;
    }
    return nullptr;
}

// Checks the chip of the filter and unchecks the others, with signals blocked so that
// filterSelected stays reserved for presses.
void MarketplaceFilters::setFilter(MarketplaceFilter filter)
{
    for (const auto &[each, chip] : m_chips) {
        const QSignalBlocker blocker(chip);
        chip->setChecked(each == filter);
    }
}

// The limit grows with the text: a width of 1000 is one row at scale 1.0 (limit 760) but two at
// 1.5 (limit 1140).
bool MarketplaceFilters::isOneRowFor(int width, qreal textScale)
{
    return width >= kOneRowFrom * textScale;
}

void MarketplaceFilters::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
    const int size = m_search->height();
    // A square at the field's right end: a field of 300 by 40 puts the button at x 260, 40 wide
    // and 40 high.
    m_clear->setGeometry(m_search->width() - size, 0, size, size);
}

void MarketplaceFilters::arrange()
{
    const qreal scale = VantleTextScaleBoundary::of(this);
    // The card's side insets are taken off first, so the limit applies to the room inside the
    // card.
    const int width = this->width() - 2 * kPaddingM;
    m_oneRow = isOneRowFor(width, scale);
    m_layout->setDirection(m_oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // In one row the chips get what the field and the gap leave: at scale 1.0 and an inner width
    // of 800, 560 less kPaddingM. Stacked, QWIDGETSIZE_MAX lifts the cap that an earlier one-row
    // layout may have set.
    m_chipRow->setMaximumWidth(
        m_oneRow ? std::max(0, int(width - kSearchBeside * scale - kPaddingM)) : QWIDGETSIZE_MAX);
}
