/*
 * Lays out an app's details in a dialog and waits for it to close. The title and the close button
 * sit in the outer column, with the long content in a scroll area between them, so both stay in
 * view while the middle scrolls. Texts that belong to the app are taken in the current language
 * where it has localised forms, and labels come from the shared strings. show() builds the dialog,
 * opens it and discards its result, since there is nothing to answer.
 */
#include "features/marketplace/page/marketplace_details_dialog.h"

#include "features/marketplace/controls/marketplace_glyphs.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;
using Glyph = MarketplaceGlyphs::Glyph;

namespace {

// Plain text is set explicitly because a label otherwise guesses the format, and markup in an
// app's category or publisher name would be rendered.
QLabel *chip(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setProperty("tone", u"muted"_s);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// Takes the translated wording as a parameter, so it needs no widget or language lookup. "PayG"
// gives payAsYouGo, "free" gives "FREE", and an empty mode stays empty.
QString MarketplaceDetailsDialog::pricingText(const QString &pricingMode, const QString &payAsYouGo)
{
    if (pricingMode.compare(u"payg"_s, Qt::CaseInsensitive) == 0)
        return payAsYouGo;
    return pricingMode.toUpper();
}

MarketplaceDetailsDialog::MarketplaceDetailsDialog(const MarketplaceApp &app, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"marketplace-details"_s);
    const AppStrings &shared = strings(parent);
    const MarketplaceTexts texts(shared);
    const VantleAppTheme &theme = ThemeScope::of(parent);
    const QString language = MarketplaceApp::currentLanguageCode();
    setMinimumWidth(kMinWidth);
    setMaximumWidth(kMaxWidth);
    // Caps the whole dialog, title and button included; the scroll area takes what height is left.
    setMaximumHeight(kMaxHeight);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    outer->setSpacing(kPaddingM);
    auto *title = new QLabel(app.localizedDisplayName(language));
    title->setObjectName(u"marketplace-details-title"_s);
    title->setFont(theme.textTheme.headlineSmall.font());
    title->setWordWrap(true);
    outer->addWidget(title);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPaddingS);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(kPaddingS);
    chips->addWidget(chip(app.localizedCategory(language), u"marketplace-details-category"_s));
    chips->addWidget(chip(pricingText(app.pricingMode, texts.pricingPayAsYouGo()),
                          u"marketplace-details-pricing"_s));
    // The name may be absent or present but empty; both leave the chip out rather than show a
    // blank one.
    if (app.publisherOrgName && !app.publisherOrgName->isEmpty()) {
        QLabel *publisher = chip(*app.publisherOrgName, u"marketplace-details-publisher"_s);
        chips->addWidget(publisher);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    auto *hero = new QLabel(app.localizedHero(language));
    hero->setObjectName(u"marketplace-details-hero"_s);
    hero->setWordWrap(true);
    hero->setProperty("tone", u"muted"_s);
    hero->setTextFormat(Qt::PlainText);
    column->addWidget(hero);
    const QStringList capabilities = app.capabilities();
    // The heading is tied to the list, so an app without capabilities shows neither.
    if (!capabilities.isEmpty()) {
        auto *heading = new QLabel(texts.detailsCapabilities());
        heading->setObjectName(u"marketplace-details-capabilities"_s);
        heading->setFont(theme.textTheme.titleSmall.font());
        column->addWidget(heading);
        for (const QString &capability : capabilities) {
            auto *row = new QHBoxLayout;
            auto *check = new QLabel;
            check->setPixmap(
                MarketplaceGlyphs::icon(Glyph::check, 16, theme.scheme.secondary, parent)
                    .pixmap(16, 16));
            row->addWidget(check);
            auto *line = new QLabel(capability);
            line->setObjectName(u"marketplace-details-capability"_s);
            line->setWordWrap(true);
            // The stretch gives the text all the width beside the check mark, which lets a long
            // capability wrap.
            row->addWidget(line, 1);
            column->addLayout(row);
        }
    }
    // Takes up spare height, keeping short content at the top instead of spreading it over the
    // area.
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the body follow the viewport's width. The wrapped labels depend on this, as the
    // horizontal scroll bar is off and wider content could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns this property on for the widget it receives; set
    // earlier, it would be undone and the body would paint its own background over the dialog's.
    body->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);

    auto *close = new QPushButton(shared.closeLabel());
    close->setObjectName(u"marketplace-details-close"_s);
    close->setProperty("variant", u"text"_s);
    close->setMinimumSize(kControlHeight, kControlHeight);
    // Pops without a value, unlike a question dialog, because show() ignores the result.
    connect(close, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });
    outer->addWidget(close, 0, Qt::AlignRight);
}

// Takes the app by value, so the coroutine holds its own copy and does not depend on the caller's
// object while the dialog is open.
QCoro::Task<> MarketplaceDetailsDialog::show(QWidget *anchor, MarketplaceApp app)
{
    auto *dialog = new MarketplaceDetailsDialog(app, anchor);
    AppDialogOptions options;
    options.anchorContext = anchor;
    QCoro::Task<std::optional<QVariant>> shown = showAppDialog(anchor, dialog, std::move(options));
    co_await std::move(shown);
}
