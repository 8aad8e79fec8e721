/*
 * Lays out a section as a column: a header with a button, an optional error, then either a card
 * grid or an empty-state card, and an optional pagination widget. The supplied widgets are placed
 * once, in the constructor; afterwards only texts, fonts, the button's icon and the header's
 * direction change. New texts and each resize both lead to fitHeader(), which chooses between a
 * one-line and a two-line header.
 */
#include "features/studio/desktop/studio_desktop_recent.h"

#include "features/studio/desktop/studio_desktop_card_grid.h"
#include "features/studio/texts/studio_texts.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/outlined_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StudioDesktopRecent::StudioDesktopRecent(Parts parts, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"studio-recent-creations"_s);
    m_title = new QLabel(this);
    m_subtitle = new QLabel(this);
    m_subtitle->setProperty("tone", u"muted"_s);
    for (QLabel *label : {m_title, m_subtitle}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    m_create = new QPushButton(this);
    m_create->setObjectName(u"studio-recent-create"_s);
    // The callback is copied into the lambda because parts ends with the constructor. It may be
    // empty, and calling an empty std::function throws, hence the check.
    connect(m_create, &QPushButton::clicked, this, [onCreate = parts.onCreate] {
        if (onCreate)
            onCreate();
    });
    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(m_title);
    heading->addWidget(m_subtitle);
    m_header = new QBoxLayout(QBoxLayout::LeftToRight);
    m_header->setSpacing(20);
    m_header->addLayout(heading, 1);
    m_header->addWidget(m_create, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(m_header);
    column->addSpacing(16);
    if (parts.error) {
        column->addWidget(parts.error);
        column->addSpacing(12);
    }
    // Without cards no grid is made, so grid() returns null and callers have to check it.
    if (!parts.cards.isEmpty()) {
        auto *gridHost = new QWidget(this);
        m_grid = new StudioDesktopCardGrid(gridHost);
        for (QWidget *card : std::as_const(parts.cards))
            m_grid->addWidget(card);
        column->addWidget(gridHost);
    } else {
        auto *empty = new OutlinedCard(u"studio-recent-empty-card"_s, 16, 0, this);
        // The outlined card appears even when no emptyState was given; it is then just empty.
        if (parts.emptyState)
            empty->column()->addWidget(parts.emptyState);
        column->addWidget(empty);
    }
    if (parts.pagination) {
        column->addSpacing(16);
        parts.pagination->setMaximumWidth(kPaginationWidth);
        column->addWidget(parts.pagination, 0, Qt::AlignHCenter);
    }
    refreshTexts();
    refreshStyle();
}

void StudioDesktopRecent::refreshTexts()
{
    const StudioTexts texts = StudioTexts::of(this);
    m_title->setText(texts.recentTitle());
    m_subtitle->setText(texts.recentSubtitle());
    m_create->setText(texts.storyModeAction());
    // Other texts have another natural width, so the wrapping is decided again without waiting for
    // a resize.
    fitHeader(width());
}

void StudioDesktopRecent::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_title->setFont(theme.textTheme.headlineSmall.font());
    m_subtitle->setFont(theme.textTheme.bodyMedium.font());
    m_create->setIcon(
        LucideGlyphs::icon(LucideGlyphs::kPlus, 18, theme.components.filledButton.foreground));
}

void StudioDesktopRecent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitHeader(event->size().width());
}

// The header wraps when the heading at its natural width and the button do not fit one line.
void StudioDesktopRecent::fitHeader(int width)
{
    const QFontMetrics titleMetrics(m_title->font());
    const QFontMetrics subtitleMetrics(m_subtitle->font());
    // The title and subtitle stand above each other, so the longer one sets the width. It is
    // measured from the font because both labels wrap words, and their size hints need not be the
    // one-line width.
    const int heading = std::max(titleMetrics.horizontalAdvance(m_title->text()),
                                 subtitleMetrics.horizontalAdvance(m_subtitle->text()));
    // With a heading of 300 and a button of 120 the line needs 300 + 20 + 120 = 440: it wraps at
    // 439 and not at 440. The 20 is the one-line spacing and is used even while wrapped, so the
    // answer does not depend on the current state and cannot flip back and forth.
    const bool wrap = heading + 20 + m_create->sizeHint().width() > width;
    m_headerWrapped = wrap;
    m_header->setDirection(wrap ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_header->setSpacing(wrap ? 12 : 20);
    // In a column the button moves to the leading edge at its natural width; in a row it is
    // centred against the heading.
    m_header->setAlignment(m_create, wrap ? Qt::AlignLeading : Qt::AlignVCenter);
}
