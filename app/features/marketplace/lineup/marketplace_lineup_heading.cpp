/*
 * Stacks a card's name, its optional summary and the detail views in one column, with a trailing
 * view beside the name. The structure is fixed in the constructor; refreshStyle() then sets fonts
 * and colours and rebuilds the summary's markup, and it is run again through the scope follower.
 */
#include "features/marketplace/lineup/marketplace_lineup_heading.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/scope_follower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPadding = 16;
constexpr int kGap = 12;
constexpr qreal kSummaryLineHeight = 1.35;

} // namespace

MarketplaceLineupHeading::MarketplaceLineupHeading(
    QString name, QString summary, QWidget *trailing, QList<QWidget *> details, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"marketplace-lineup-heading"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kGap);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    m_name = new QLabel(name, this);
    m_name->setObjectName(u"marketplace-lineup-name"_s);
    m_name->setWordWrap(true);
    // Keeps markup characters in a name literal; a label left to detect the format could render
    // them.
    m_name->setTextFormat(Qt::PlainText);
    row->addWidget(m_name, 1, Qt::AlignTop);
    if (trailing != nullptr)
        row->addWidget(trailing, 0, Qt::AlignTop);
    // Adding the row to the column also makes the trailing view a child of this widget, as the row
    // had no parent widget before.
    column->addLayout(row);
    // Without a summary no label is made, so the column has no empty entry with a gap around it,
    // and m_summary stays null for refreshStyle() to test.
    if (!summary.isEmpty()) {
        m_summary = new QLabel(this);
        m_summary->setObjectName(u"marketplace-lineup-summary"_s);
        m_summary->setWordWrap(true);
        m_summary->setTextFormat(Qt::RichText);
        m_summary->setAccessibleName(summary);
        // The label's own text will be HTML, so the original is kept here for each later rebuild.
        m_summary->setProperty("plainText", summary);
        column->addWidget(m_summary);
    }
    for (QWidget *detail : details)
        column->addWidget(detail);
    m_scopes =
        std::make_unique<ScopeFollower>(this, ScopeFollower::style([this]() { refreshStyle(); }));
    refreshStyle();
}

MarketplaceLineupHeading::~MarketplaceLineupHeading() = default;

void MarketplaceLineupHeading::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QFont nameFont = theme.textTheme.titleLarge.font();
    nameFont.setWeight(QFont::ExtraBold);
    m_name->setFont(nameFont);
    QPalette namePalette = m_name->palette();
    namePalette.setColor(QPalette::WindowText, theme.scheme.onSurface);
    m_name->setPalette(namePalette);
    if (m_summary != nullptr) {
        const QFont font = theme.textTheme.bodySmall.font();
        m_summary->setFont(font);
        QPalette palette = m_summary->palette();
        palette.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
        m_summary->setPalette(palette);
        // A QLabel has no line height of its own: the summary is one block of rich text.
        const QString text = m_summary->property("plainText").toString().toHtmlEscaped();
        // The number goes in first and the summary last, so a %1 inside the summary is not taken
        // for a placeholder. 1.35 becomes line-height:135%.
        m_summary->setText(
            u"<div style=\"line-height:%1%\">%2</div>"_s.arg(qRound(kSummaryLineHeight * 100))
                .arg(text));
    }
}
