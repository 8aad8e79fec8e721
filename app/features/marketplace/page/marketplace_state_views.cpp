/*
 * Builds the widgets the catalogue shows for an empty, failed or signed-out state, plus one-row
 * message strips. The full views hand their glyph, texts and button to column(), which centres
 * them; the strips come from strip(), and the caller then adds a button or changes the margins.
 * Texts and colours are read from context while building, so a finished view keeps the ones it was
 * built with. Each view is returned without a parent, and whoever receives it has to place it in a
 * layout or delete it.
 */
#include "features/marketplace/page/marketplace_state_views.h"

#include "features/marketplace/controls/marketplace_glyphs.h"
#include "features/marketplace/page/marketplace_page_keys.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;
using Glyph = MarketplaceGlyphs::Glyph;

namespace MarketplaceStateViews {

namespace {

constexpr int kLargeIcon = 48;

// The label has no parent yet; adding it to a layout in column() is what gives it an owner.
QLabel *glyphLabel(Glyph glyph, const QColor &color, QWidget *context)
{
    auto *label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(
        MarketplaceGlyphs::icon(glyph, kLargeIcon, color, context).pixmap(kLargeIcon, kLargeIcon));
    return label;
}

QLabel *centred(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// The layout is installed on view first, so adding the parts makes view their parent. The equal
// stretches above and below share the spare height and keep the parts in the middle, while the
// horizontal alignment keeps a part from being widened to the full column.
QWidget *column(const QString &name, std::initializer_list<QWidget *> parts)
{
    auto *view = new QWidget;
    view->setObjectName(name);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(kPaddingXl, kGapSection, kPaddingXl, kGapSection);
    layout->setSpacing(kPaddingL);
    layout->addStretch(1);
    for (QWidget *part : parts)
        layout->addWidget(part, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return view;
}

// A filled strip with the message, which takes the free width; the caller adds to its row.
QWidget *strip(const QString &message, const QColor &fill, const QColor &text, const QString &name)
{
    auto *view = new QWidget;
    view->setObjectName(name);
    // A plain QWidget does not fill itself from its palette; without this the Window colour set
    // below would not show.
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, fill);
    palette.setColor(QPalette::WindowText, text);
    view->setPalette(palette);
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(kPaddingL, kPaddingS, kPaddingS, kPaddingS);
    auto *label = new QLabel(message);
    label->setObjectName(name + u"-text"_s);
    label->setWordWrap(true);
    label->setPalette(palette);
    // An application style sheet with a label colour would win over the palette, so the colour is
    // given here too. QColor::name() yields #rrggbb, which carries no alpha.
    label->setStyleSheet(u"color: %1;"_s.arg(text.name()));
    row->addWidget(label, 1);
    return view;
}

} // namespace

// Both glyph and text follow filtered, while the object names stay the same in the two cases.
QWidget *emptyState(bool filtered, QWidget *context)
{
    const MarketplaceTexts texts = MarketplaceTexts::of(context);
    const QColor outline = ThemeScope::of(context).scheme.outline;
    return column(u"marketplace-empty"_s,
                  {glyphLabel(filtered ? Glyph::searchMiss : Glyph::marketplace, outline, context),
                   centred(filtered ? texts.emptyFiltered() : texts.emptyCatalog(),
                           u"marketplace-empty-text"_s)});
}

QWidget *errorState(const QString &message, std::function<void()> retry, QWidget *context)
{
    const VantleAppTheme &theme = ThemeScope::of(context);
    auto *button = new QPushButton(strings(context).retryLabel());
    button->setObjectName(MarketplacePageKeys::kRetry);
    button->setIcon(MarketplaceGlyphs::icon(
        Glyph::refresh, 18, theme.components.filledButton.foreground, context));
    // The callback is moved into the lambda, so it lives as long as the connection, which ends
    // with the button. Calling an empty std::function would throw, hence the test.
    QObject::connect(button, &QPushButton::clicked, button, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    return column(u"marketplace-error"_s,
                  {glyphLabel(Glyph::warning, theme.scheme.error, context),
                   centred(message, u"marketplace-error-text"_s),
                   button});
}

QWidget *inlineError(const QString &message,
                     std::function<void()> retry,
                     QWidget *context,
                     const QString &name)
{
    const VantleColorScheme &scheme = ThemeScope::of(context).scheme;
    // An invalid QColor means the scheme leaves the container colour unset; fill and text then
    // each fall back to the plain error pair.
    const QColor fill = scheme.errorContainer.isValid() ? scheme.errorContainer : scheme.error;
    const QColor text =
        scheme.onErrorContainer.isValid() ? scheme.onErrorContainer : scheme.onError;
    QWidget *view = strip(message, fill, text, name);
    auto *button = new QPushButton(strings(context).retryLabel());
    button->setObjectName(name + u"-retry"_s);
    button->setProperty("variant", u"text"_s);
    QObject::connect(button, &QPushButton::clicked, button, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    // Appended after the label, whose stretch of 1 takes the free width and pushes the button to
    // the end of the row.
    view->layout()->addWidget(button);
    return view;
}

QWidget *notice(const QString &message, QWidget *context, const QString &name)
{
    const VantleColorScheme &scheme = ThemeScope::of(context).scheme;
    QWidget *view = strip(message, scheme.secondaryContainer, scheme.onSecondaryContainer, name);
    // Of the same height as the error strip, whose text button sets it.
    view->layout()->setContentsMargins(kPaddingL, kPaddingM, kPaddingL, kPaddingM);
    return view;
}

QWidget *loginRequired(std::function<void()> login, QWidget *context)
{
    const VantleAppTheme &theme = ThemeScope::of(context);
    const AppStrings &shared = strings(context);
    // Held in a variable because the title needs the large font; the prompt below it keeps the
    // font centred() leaves it with.
    auto *title = centred(shared.loginRequiredTitle(), u"marketplace-login-title"_s);
    title->setFont(theme.textTheme.titleLarge.font());
    auto *button = new QPushButton(shared.loginLabel());
    button->setObjectName(u"marketplace-login"_s);
    button->setIcon(MarketplaceGlyphs::icon(
        Glyph::login, 18, theme.components.filledButton.foreground, context));
    QObject::connect(button, &QPushButton::clicked, button, [login = std::move(login)] {
        if (login)
            login();
    });
    return column(
        u"marketplace-login-required"_s,
        {glyphLabel(Glyph::marketplace, theme.scheme.outline, context),
         title,
         centred(MarketplaceTexts::of(context).loginPrompt(), u"marketplace-login-text"_s),
         button});
}

// The label gets the bare name and the surrounding view the suffixed one: "note" gives a label
// "note" inside "note-view".
QWidget *centredText(const QString &text, const QString &name)
{
    return column(name + u"-view"_s, {centred(text, name)});
}

} // namespace MarketplaceStateViews
