/*
 * Shows a label with an arrow beside it, both in the theme's primary colour. The constructor
 * builds the row and styles it once, and the scope follower calls refreshStyle again when the
 * style changes.
 */
#include "features/studio/desktop/studio_desktop_action_hint.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

StudioDesktopActionHint::StudioDesktopActionHint(const QString &label, QWidget *parent)
    : QWidget(parent)
{
    // Clicks and hovering pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label = new QLabel(label, this);
    // Markup characters in the label appear as typed.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(18, 18);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_label, 0);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, keeping the arrow next to the text instead of at the far
    // edge.
    row->addStretch(1);
    refreshStyle();
}

void StudioDesktopActionHint::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const VantleTextStyle style = theme.textTheme.labelLarge.withColor(theme.scheme.primary);
    m_label->setFont(style.font());
    // The theme's style sheet colours every label; this one takes the accent of the card.
    m_label->setStyleSheet(u"color: %1;"_s.arg(style.color.name()));
    // The pixmap has its colour drawn in, so it is made anew with each style.
    m_icon->setPixmap(
        LucideGlyphs::icon(LucideGlyphs::kNext, 18, theme.scheme.primary).pixmap(18, 18));
}
