/*
 * Assembles the marketplace lineup from its parts: a grid of five sample cards, two pagination
 * bars, and a header and a rating outside any card. Each Sample describes one card, and card()
 * turns it into header, cover, optional status row, heading and actions. Most logos are painted
 * here and stored in an image cache under the key their provider will ask for, so they need no
 * download. Hover is produced by sending the card an enter event before it is shown.
 */
#include "gallery_registry.h"

#include "features/marketplace/lineup/marketplace_lineup_actions.h"
#include "features/marketplace/lineup/marketplace_lineup_artwork.h"
#include "features/marketplace/lineup/marketplace_lineup_card.h"
#include "features/marketplace/lineup/marketplace_lineup_cover.h"
#include "features/marketplace/lineup/marketplace_lineup_glyphs.h"
#include "features/marketplace/lineup/marketplace_lineup_grid.h"
#include "features/marketplace/lineup/marketplace_lineup_header.h"
#include "features/marketplace/lineup/marketplace_lineup_heading.h"
#include "features/marketplace/lineup/marketplace_lineup_pagination.h"
#include "features/marketplace/lineup/marketplace_lineup_rating.h"
#include "features/marketplace/lineup/marketplace_lineup_status.h"

#include "core/images/image_file_cache.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/reduced_motion.h"

#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// Logos drawn here and put into the image cache's memory, so the cards find them at once.
ImageFileCache &logoCache()
{
    // Lives for the whole run, because the providers made from it refer to it and every variant of
    // the page uses it again.
    static ImageFileCache cache(QDir::temp().filePath(u"kestrin-gallery-lineup-logos"_s));
    return cache;
}

// Paints a round mark in the middle of a square plate (36 + 56 + 36 = 128) and files it under the
// provider's own key. The name is part of that key, so each logo needs a different one: reusing a
// name would replace the earlier image. Hosts under .invalid never resolve, so the address serves
// only as an identifier.
std::optional<CachedNetworkImageProvider> logo(const QString &name, QColor plate, QColor mark)
{
    CachedNetworkImageProvider provider(logoCache(), u"https://logos.invalid/"_s + name);
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(plate);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mark);
    painter.drawEllipse(QRectF(36, 36, 56, 56));
    // Painting is finished before the image is copied into the cache.
    painter.end();
    logoCache().memoryImages().insert(provider.key().identity(), image);
    return provider;
}

// Describes one card; the defaults leave out every optional part, so a sample names only what it
// wants to show.
struct Sample
{
    QString category;
    QString name;
    QString summary;
    QColor color;
    // When empty, the card is created without a logo.
    std::optional<CachedNetworkImageProvider> logo;
    int stars = 0;
    // Used only when stars is above 0, since otherwise no rating is created.
    std::optional<QString> ratingLabel;
    bool status = false;
    bool hovered = false;
    // Adds the "···" button to the heading and takes the Details button out of the actions.
    bool menu = false;
    bool details = false;
};

QWidget *button(const QString &text, QWidget *parent)
{
    auto *push = new QPushButton(text, parent);
    push->setObjectName(u"gallery-lineup-action"_s);
    // Nothing takes focus, so no card animates its bar while the picture is taken.
    push->setFocusPolicy(Qt::NoFocus);
    return push;
}

// Stacks the parts from top to bottom in one column, while the actions go to the card separately.
// The parent must already sit inside a string scope, because the status label is looked up through
// it. The index feeds both the header and the artwork.
MarketplaceLineupCard *card(const Sample &sample, qint64 index, QWidget *parent)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new MarketplaceLineupHeader(index, sample.category));
    // No stars means no rating widget at all, rather than an empty one; the cover is then given
    // null.
    auto *rating =
        sample.stars > 0 ? new MarketplaceLineupRating(sample.stars, sample.ratingLabel) : nullptr;
    // The artwork gets an identifier built from the index, so the third sample, at index 2, uses
    // generated-2.
    column->addWidget(new MarketplaceLineupCover(
        new MarketplaceLineupArtwork(sample.color, std::nullopt, u"generated-%1"_s.arg(index)),
        {},
        rating));
    if (sample.status) {
        auto *pill = new MarketplaceLineupStatus(
            strings(parent).activeStatusLabel(),
            [](QPainter &painter, const QColor &color) {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(color);
                // A dot 12 across, centred on (12, 12).
                painter.drawEllipse(QRectF(6, 6, 12, 12));
            },
            QColor(0x2E, 0x9E, 0x5B));
        auto *row = new QHBoxLayout;
        row->setContentsMargins(16, 12, 16, 0);
        row->addWidget(pill);
        // Takes up the rest of the row, so the pill keeps its natural width at the left.
        row->addStretch(1);
        column->addLayout(row);
    }
    QList<QWidget *> details;
    if (sample.details) {
        auto *hint = new QLabel(u"macOS 13 or later · arm64"_s);
        hint->setProperty("tone", u"muted"_s);
        details.append(hint);
    }
    column->addWidget(new MarketplaceLineupHeading(
        sample.name, sample.summary, sample.menu ? button(u"···"_s, nullptr) : nullptr, details));
    auto *actions = new MarketplaceLineupActions(
        button(u"Open"_s, nullptr), sample.menu ? nullptr : button(u"Details"_s, nullptr));
    auto *made = new MarketplaceLineupCard(sample.logo, content, actions, parent);
    if (sample.hovered) {
        // Hovered before it is shown, so the bar and the cover are already raised.
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack and the card has handled it before this function returns.
        QCoreApplication::sendEvent(made, &enter);
    }
    return made;
}

QWidget *buildPage(QWidget *parent)
{
    // The override is shared by the whole process, and the pagination bar page, which comes
    // earlier in name order, sets it to true. Setting it here keeps this picture from depending on
    // what was drawn before.
    ReducedMotion::instance().setOverride(false);
    // Between them the samples cover a plain card without a logo, a hovered one with a labelled
    // rating and a menu, a hovered one with a status, long texts with an empty summary and a logo
    // that is never put into the cache, and a white logo with extra details.
    const QList<Sample> samples = {
        {.category = u"Writing"_s,
         .name = u"Draft Desk"_s,
         .summary = u"Outlines, drafts and edits long documents with your team's style guide."_s,
         .color = QColor(0x5B, 0x6C, 0xF0),
         .stars = 3},
        {.category = u"Research"_s,
         .name = u"Signal Scout"_s,
         .summary = u"Watches sources and sends a morning brief."_s,
         .color = QColor(0xD8, 0x3B, 0x3B),
         .logo = logo(u"red"_s, QColor(0xD8, 0x3B, 0x3B), Qt::white),
         .stars = 5,
         .ratingLabel = u"Editor's pick"_s,
         .hovered = true,
         .menu = true},
        {.category = u"Design"_s,
         .name = u"Palette Forge"_s,
         .summary = u"Brand colours from a logo."_s,
         .color = QColor(0xF5, 0xC5, 0x18),
         .logo = logo(u"yellow"_s, QColor(0xF5, 0xC5, 0x18), QColor(0x33, 0x33, 0x33)),
         .status = true,
         .hovered = true},
        {.category = u"Operations and infrastructure automation"_s,
         .name = u"A rather long application name that wraps onto a second and third line"_s,
         .summary = QString(),
         .color = QColor(0x1E, 0x88, 0x7A),
         .logo = std::optional<CachedNetworkImageProvider>(
             CachedNetworkImageProvider(logoCache(), u"http://127.0.0.1:9/missing.png"_s)),
         .stars = 1},
        {.category = u"Desktop"_s,
         .name = u"Kestrin Notes"_s,
         .summary = u"A native notebook that syncs with the workspace."_s,
         .color = QColor(0x7E, 0x57, 0xC2),
         .logo = logo(u"white"_s, Qt::white, QColor(0x7E, 0x57, 0xC2)),
         .status = true,
         .details = true},
    };

    // Given its parent at once, because the cards created below look up their strings through grid
    // and content.
    auto *content = new QWidget(parent);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl);
    layout->setSpacing(kPaddingL);
    auto *grid = new MarketplaceLineupGrid(content);
    QList<QWidget *> cards;
    // The position in the list becomes the card's index.
    for (int i = 0; i < samples.size(); ++i)
        cards.append(card(samples.at(i), i, grid));
    grid->setCards(cards);
    layout->addWidget(grid);
    layout->addWidget(new MarketplaceLineupPagination(0, 3, {}, content));
    layout->addWidget(new MarketplaceLineupPagination(2, 3, {}, content));

    // Outside a card the pieces use the theme's colours.
    auto *loose = new QHBoxLayout;
    loose->addWidget(new MarketplaceLineupHeader(99, u"No card"_s, content), 1);
    loose->addWidget(new MarketplaceLineupRating(2, std::nullopt, content));
    layout->addLayout(loose);
    // The side margins are added on top, so the grid itself is left exactly 1100 wide.
    content->setFixedWidth(1100 + 2 * kPaddingXl);
    return content;
}

const bool kRegistered = registerGalleryPage(u"marketplace-lineup"_s, buildPage);

} // namespace
