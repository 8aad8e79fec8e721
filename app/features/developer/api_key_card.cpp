/*
 * Builds the card for one API key and keeps its figures in a grid that follows the card's width.
 * The constructor creates the labels once from the record and the given time, so a changed record
 * needs a new card. After that only two things move: arrangeMetadata spreads the figures over more
 * or fewer columns on resize, and setRevoking switches the button between idle and busy. The
 * static label functions turn raw values into display text and hold the rules for absent values.
 */
#include "features/developer/api_key_card.h"
#include "features/developer/developer_texts.h"

#include "core/strings/app_strings.h"
#include "core/strings/medium_date.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/developer/developer_docs_views.h"
#include "platform/controls/control_icons.h"
#include "platform/controls/outlined_card.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kIconSize = 18;
constexpr int kTileSize = 36;
constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;

// The status tints: no theme token names them, so they live with the badge.
struct StatusStyle
{
    QColor active{0x16, 0xA3, 0x4A};
    QColor expired{0xD9, 0x77, 0x06};

    QColor tint(ApiKeyStatus status, const VantleAppTheme &theme) const
    {
        switch (status) {
        case ApiKeyStatus::active:
            return active;
        case ApiKeyStatus::expired:
            return expired;
        case ApiKeyStatus::revoked:
            break;
        }
        // Revoked keys, and a status outside the enum, get the theme's muted colour.
        return theme.scheme.onSurfaceVariant;
    }
};

// Writes a number with at most two decimals and no trailing zeros: 12 gives "12" and 12.5 gives
// "12.5".
QString numberText(double value)
{
    // The limit keeps the cast well inside the range of qint64; larger values take the decimal
    // path below.
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'f', 2);
    // The text still holds its decimal point here, so the loop stops there and never eats zeros of
    // the whole part: "100.00" becomes "100.", and the next step drops the point.
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// One caption with its value below it. The entry has no parent yet; it gets one when its layout
// becomes part of the card.
QWidget *metadataEntry(const QString &label, const QString &value, const VantleAppTheme &theme)
{
    auto *entry = new QWidget;
    // arrangeMetadata counts columns with this same width, so the two must stay equal.
    entry->setFixedWidth(ApiKeyCard::kMetadataWidth);
    auto *column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *caption = new QLabel(label);
    caption->setFont(theme.textTheme.labelSmall.font());
    QPalette muted = caption->palette();
    muted.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
    caption->setPalette(muted);
    auto *text = new QLabel(value);
    text->setObjectName(u"api-key-metadata-value"_s);
    text->setFont(theme.textTheme.bodyMedium.font());
    column->addWidget(caption);
    column->addWidget(text);
    // Puts caption and value into one name, so a screen reader can announce them together.
    entry->setAccessibleName(label + u": "_s + value);
    return entry;
}

} // namespace

ApiKeyCard::ApiKeyCard(const ApiKeyRecord &record,
                       const QDateTime &now,
                       std::function<void()> revoke,
                       QWidget *parent)
    : QWidget(parent), m_id(record.id)
{
    // The id makes the object name distinct for each key; the revoke button is named the same way.
    setObjectName(u"api-key-card-"_s + record.id);
    const AppStrings &table = strings(this);
    const DeveloperTexts texts(table);
    const VantleAppTheme &theme = ThemeScope::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    column->setSpacing(kPaddingM);

    auto *head = new QHBoxLayout;
    head->setSpacing(kPaddingM);
    auto *tile = new QLabel;
    tile->setFixedSize(kTileSize, kTileSize);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(
        DeveloperDocsViews::tintedIcon(u"api-key"_s, this, kIconSize, theme.scheme.primary)
            .pixmap(kIconSize, kIconSize));
    tile->setStyleSheet(
        u"background: %1; border-radius: %2px;"_s.arg(theme.scheme.primaryContainer.name())
            .arg(kRadiusM));
    head->addWidget(tile, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new QLabel(record.name);
    name->setObjectName(u"api-key-name"_s);
    // Without this, QLabel guesses the format, and a name that looks like markup would be rendered
    // instead of shown as typed.
    name->setTextFormat(Qt::PlainText);
    name->setFont(theme.textTheme.titleMedium.font());
    names->addWidget(name);
    // An absent description adds no label, so no empty line is left below the name.
    if (record.description) {
        auto *description = new QLabel(*record.description);
        description->setObjectName(u"api-key-description"_s);
        description->setTextFormat(Qt::PlainText);
        description->setWordWrap(true);
        QPalette muted = description->palette();
        muted.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
        description->setPalette(muted);
        names->addWidget(description);
    }
    head->addLayout(names, 1);
    const QColor tint = StatusStyle().tint(record.status, theme);
    auto *badge = new QLabel(u"\u25cf "_s + statusLabel(table, record.status));
    badge->setObjectName(u"api-key-status"_s);
    badge->setFont(theme.textTheme.labelMedium.font());
    // The background is the text colour at 14 percent opacity. name() yields #rrggbb without the
    // alpha, so the fill is written out channel by channel.
    QColor fill = tint;
    fill.setAlphaF(0.14);
    badge->setStyleSheet(u"color: %1; background: rgba(%2, %3, %4, %5); border-radius: 10px;"
                         " padding: 2px 10px;"_s.arg(tint.name())
                             .arg(fill.red())
                             .arg(fill.green())
                             .arg(fill.blue())
                             .arg(fill.alphaF()));
    head->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(head);

    auto *masked = new QLabel(maskedKey(record));
    masked->setObjectName(u"api-key-masked"_s);
    masked->setTextFormat(Qt::PlainText);
    masked->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Lets the user select the masked text; the full key is not in this label.
    masked->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(masked);

    m_metadata = new QGridLayout;
    m_metadata->setHorizontalSpacing(kPaddingL);
    m_metadata->setVerticalSpacing(kPaddingS);
    // The order here is the reading order of the grid, row by row.
    m_entries = {
        metadataEntry(texts.keysUsageCount(), QString::number(record.usageCount), theme),
        metadataEntry(texts.keysLastUsed(), lastUsedLabel(table, record.lastUsedAt, now), theme),
        metadataEntry(texts.keysCostMtd(), costLabel(table, record.costMtdUsd), theme),
        metadataEntry(texts.keysCreated(), dateLabel(table, record.createdAt), theme),
    };
    auto *figures = new QHBoxLayout;
    figures->addLayout(m_metadata);
    // Takes up the spare width, so the figures stay together at the left.
    figures->addStretch();
    column->addLayout(figures);
    // Laid out for the list's width at once, so the first paint has the final rows.
    if (parent)
        resize(parent->width(), height());
    // Qt holds back the resize event of a hidden widget until it is shown, so the grid is filled
    // by a direct call. m_metadata and m_entries must be set by now.
    arrangeMetadata();

    // Other states get no button; m_revoke stays null, which setRevoking relies on.
    if (record.status == ApiKeyStatus::active) {
        m_revoke = new QPushButton(texts.keysRevoke());
        m_revoke->setObjectName(u"api-key-revoke-"_s + record.id);
        m_revoke->setProperty("variant", u"outlined"_s);
        m_revoke->setAccessibleName(texts.keysRevoke() + u' ' + record.name);
        // The card only reports the click. Showing progress is up to the owner, through
        // setRevoking.
        connect(m_revoke, &QPushButton::clicked, this, [revoke = std::move(revoke)] {
            if (revoke)
                revoke();
        });
        column->addWidget(m_revoke, 0, Qt::AlignRight);
        // Gives the new button its idle icon.
        setRevoking(false);
    }
}

// Does nothing on a card without a button. While revoking, the button is disabled, so a second
// click cannot start the same request again; passing false brings back the idle icon and lets the
// user retry.
void ApiKeyCard::setRevoking(bool revoking)
{
    if (!m_revoke)
        return;
    m_revoke->setEnabled(!revoking);
    m_revoke->setIcon(revoking
                          ? ControlIcons::spinnerIcon(kIconSize,
                                                      14,
                                                      ThemeScope::of(this).scheme.onSurfaceVariant,
                                                      2,
                                                      0,
                                                      devicePixelRatioF())
                          : DeveloperDocsViews::sectionIcon(u"#close"_s, this, kIconSize));
}

// The number of bullets is fixed at 20, so it tells nothing about the key's real length.
QString ApiKeyCard::maskedKey(const ApiKeyRecord &record)
{
    return record.displayPrefix + QString(kMaskBullets, QChar(0x2022));
}

QString ApiKeyCard::dateLabel(const AppStrings &strings, const std::optional<QDateTime> &date)
{
    // An absent date shows as a dash.
    if (!date)
        return u"\u2014"_s;
    // The locale follows the app's language, not the system's, so the date matches the text around
    // it.
    const QLocale locale = strings.isChinese() ? QLocale(QLocale::Chinese, QLocale::China)
                                               : QLocale(QLocale::English, QLocale::UnitedStates);
    // Converted to local time before the date is taken: 23:30 UTC on 1 May is already 2 May at
    // UTC+2.
    return mediumDateText(date->toLocalTime().date(), locale);
}

QString ApiKeyCard::lastUsedLabel(const AppStrings &strings,
                                  const std::optional<QDateTime> &lastUsed,
                                  const QDateTime &now)
{
    if (!lastUsed)
        return DeveloperTexts(strings).keysNever();
    // Whole days, fractions dropped; a time in the future counts as today.
    const qint64 days = lastUsed->toLocalTime().msecsTo(now) / kDayMs;
    // Counts spans of 24 hours, not calendar days: a use 23 hours ago gives 0 and reads as today,
    // even with midnight in between, and 47 hours give 1.
    if (days <= 0)
        return strings.todayLabel();
    if (days == 1)
        return strings.yesterdayLabel();
    // Days 2 to 29 are counted; from 30 on the date itself is shown.
    if (days < 30)
        return strings.timeAgoDays(days);
    return dateLabel(strings, lastUsed);
}

// A cost of 0.125 USD becomes 12.5 and then "12.5" with the unit.
QString ApiKeyCard::costLabel(const AppStrings &strings, double costMtdUsd)
{
    // Zero, negative amounts, infinities and NaN all show as a dash, so numberText gets only
    // finite values above zero from here.
    if (!std::isfinite(costMtdUsd) || costMtdUsd <= 0)
        return u"\u2014"_s;
    // Shown in credits, as every other figure of the account pages: 1 USD is 100 credits.
    return numberText(costMtdUsd * 100) + u' ' + strings.creditsUnit();
}

// Uses the texts of the page's tabs, so badge and tab carry the same word. A value outside the
// enum reads as revoked.
QString ApiKeyCard::statusLabel(const AppStrings &strings, ApiKeyStatus status)
{
    const DeveloperTexts texts(strings);
    switch (status) {
    case ApiKeyStatus::active:
        return texts.keysTabActive();
    case ApiKeyStatus::expired:
        return texts.keysTabExpired();
    case ApiKeyStatus::revoked:
        break;
    }
    return texts.keysTabRevoked();
}

void ApiKeyCard::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    OutlinedCard::paintCard(painter, this, rect());
}

void ApiKeyCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeMetadata();
}

// Fits as many columns as the width allows and moves the figures only when that number changes.
void ApiKeyCard::arrangeMetadata()
{
    const int room = width() - 2 * kPaddingL;
    // n columns need n widths but only n - 1 gaps, so one gap is added to the room before
    // dividing. A room of 3 * 150 + 2 * kPaddingL gives exactly 3. The clamp keeps at least one
    // column on a very narrow card and at most one per figure.
    const int columns =
        std::clamp((room + kPaddingL) / (kMetadataWidth + kPaddingL), 1, int(m_entries.size()));
    // Spares the layout work on most resize steps. m_columns starts at 0, so the first call always
    // goes through.
    if (columns == m_columns)
        return;
    m_columns = columns;
    // removeWidget only takes the entry out of the layout; the widget lives on and is placed again
    // below.
    for (QWidget *entry : std::as_const(m_entries))
        m_metadata->removeWidget(entry);
    // With two columns, entry 3 goes to row 1, column 1.
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        m_metadata->addWidget(m_entries.at(i), int(i / columns), int(i % columns));
    // Fewer columns mean more rows, so the parent layout has to ask for the size again.
    updateGeometry();
}
