/*
 * Shows storage usage as labels and a bar built once in the constructor and then only refilled.
 * setUsage stores the usage with its loading and failed flags, and refresh derives every text and
 * visibility from those three. Colours and fonts are kept apart in refreshStyle, so a change of
 * strings or theme can redo its own half through the scope follower. The read-only accessors
 * report what the child widgets hold, not the stored usage.
 */
#include "features/storage/storage_usage_card.h"

#include "features/storage/readable_bytes.h"
#include "features/storage/storage_artifact_labels.h"
#include "features/storage/storage_texts.h"
#include "features/storage/storage_usage_bar.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/lucide_glyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// The ARGB form keeps the alpha channel in style sheets; the default form of name() would turn a
// translucent colour opaque.
QString colorName(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

} // namespace

StorageUsageCard::StorageUsageCard(QWidget *parent) : QFrame(parent)
{
    setObjectName(u"storage-usage"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    row->setSpacing(kPaddingM);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(20, 20);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(kPaddingS);
    row->addLayout(column, 1);

    auto *titleRow = new QHBoxLayout;
    m_title = new QLabel(this);
    m_plan = new QLabel(this);
    m_plan->setObjectName(u"storage-usage-plan"_s);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_plan);
    column->addLayout(titleRow);

    m_unavailable = new QLabel(this);
    m_unavailable->setObjectName(u"storage-usage-unavailable"_s);
    m_unavailable->setWordWrap(true);
    column->addWidget(m_unavailable);
    m_bar = new StorageUsageBar(this);
    m_bar->setObjectName(u"storage-usage-bar"_s);
    column->addWidget(m_bar);
    auto *amountRow = new QHBoxLayout;
    m_amount = new QLabel(this);
    m_amount->setObjectName(u"storage-usage-amount"_s);
    // The text's width does not count towards the layout, so a long amount is cut off rather than
    // widening the card.
    m_amount->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_percent = new QLabel(this);
    m_percent->setObjectName(u"storage-usage-percentage"_s);
    amountRow->addWidget(m_amount, 1);
    amountRow->addWidget(m_percent);
    column->addLayout(amountRow);
    refreshStyle();
    refresh();
}

// Takes the three values together, so that refresh never sees a new usage beside an old flag.
void StorageUsageCard::setUsage(const std::optional<StorageUsage> &usage, bool loading, bool failed)
{
    m_usage = usage;
    m_loading = loading;
    m_failed = failed;
    refresh();
}

QString StorageUsageCard::amountText() const
{
    return m_amount->text();
}

QString StorageUsageCard::percentText() const
{
    return m_percent->text();
}

bool StorageUsageCard::percentShown() const
{
    // isHidden tells whether the label itself was hidden, so the answer also holds before the card
    // is on screen, when isVisible would be false.
    return !m_percent->isHidden();
}

double StorageUsageCard::barValue() const
{
    return m_bar->value();
}

bool StorageUsageCard::barOverLimit() const
{
    return m_bar->overLimit();
}

bool StorageUsageCard::unavailableShown() const
{
    return !m_unavailable->isHidden();
}

// Failure takes precedence: the notice replaces the bar, amount and percentage even when an
// earlier usage is still stored. Texts are set on hidden labels too, so the text accessors work in
// each state.
void StorageUsageCard::refresh()
{
    const AppStrings &appStrings = strings(this);
    const StorageTexts texts(appStrings);
    m_title->setText(appStrings.storageTitle());
    // A plan name of nothing but spaces trims to empty and hides the label.
    const QString plan = m_usage ? m_usage->planName.trimmed() : QString();
    m_plan->setText(plan);
    m_plan->setHidden(plan.isEmpty());

    m_unavailable->setText(texts.usageUnavailable());
    m_unavailable->setHidden(!m_failed);
    m_bar->setHidden(m_failed);
    m_amount->setHidden(m_failed);
    m_bar->setValue(StorageLabels::usageBarValue(m_usage), m_usage && m_usage->overLimit);

    QString amount;
    // The calculating text appears only for a first load. A reload with a usage at hand keeps
    // showing the earlier figures.
    if (m_loading && !m_usage) {
        amount = texts.usageCalculating();
    } else {
        // Without a usage the amount reads as 0 bytes used of unlimited; an absent limit also
        // gives the unlimited text.
        const QString used = readableBytes(m_usage ? m_usage->usedBytes : 0);
        const QString total = m_usage && m_usage->limitBytes ? readableBytes(*m_usage->limitBytes)
                                                             : texts.unlimited();
        amount = appStrings.storageUsedOfTotal(used, total);
    }
    m_amount->setText(amount);
    // The tooltip carries the whole amount for when the label is too narrow to show it.
    m_amount->setToolTip(amount);
    m_percent->setHidden(m_failed || !m_usage);
    m_percent->setText(m_usage ? StorageLabels::usagePercentLabel(texts, *m_usage) : QString());
}

void StorageUsageCard::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const QColor card = theme.colors.surfaceRaised;
    // The selector names this class, so the border and background do not spread to the child
    // labels, which are QFrames as well.
    setStyleSheet(
        u"StorageUsageCard { background: %1; border: 1px solid %2; border-radius: %3px; }"_s
            .arg(colorName(card), colorName(theme.colors.strokeSubtle))
            .arg(kRadiusM));
    // The colour is drawn into the pixmap, so a theme change needs a new one.
    m_icon->setPixmap(LucideGlyphs::icon(LucideGlyphs::kStorage, 20, theme.scheme.primary)
                          .pixmap(20, 20, QIcon::Normal));
    m_title->setFont(theme.textTheme.titleSmall.font());
    m_plan->setFont(theme.textTheme.labelSmall.font());
    m_unavailable->setFont(theme.textTheme.bodySmall.font());
    m_amount->setFont(theme.textTheme.bodySmall.font());
    m_percent->setFont(theme.textTheme.labelMedium.withWeight(600).font());
    const QString muted = u"color: %1;"_s.arg(colorName(theme.colors.textMuted));
    m_plan->setStyleSheet(muted);
    m_amount->setStyleSheet(muted);
    m_unavailable->setStyleSheet(muted);
}
