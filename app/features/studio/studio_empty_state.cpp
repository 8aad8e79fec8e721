/*
 * Builds a centred column of icon, title, text and button, and hands a click on the button to the
 * caller's callback. The constructor creates the widgets first and then runs both refresh methods,
 * which need them to exist. Texts and theme-dependent looks are set apart, so that either can be
 * renewed without rebuilding the widgets.
 */
#include "features/studio/studio_empty_state.h"

#include "features/studio/studio_glyphs.h"
#include "features/studio/texts/studio_texts.h"

#include "core/theme/theme_scope.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StudioEmptyState::StudioEmptyState(std::function<void()> onCreate, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"studio-empty-state"_s);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(36, 36);
    m_title = new QLabel(this);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setProperty("tone", u"muted"_s);
    for (QLabel *label : {m_title, m_text}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
    }
    m_create = new QPushButton(this);
    m_create->setObjectName(u"studio-empty-create"_s);
    // The callback lives in the connection and may be empty, in which case a click does nothing.
    connect(m_create, &QPushButton::clicked, this, [onCreate = std::move(onCreate)] {
        if (onCreate)
            onCreate();
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(10);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addWidget(m_text);
    column->addSpacing(4);
    column->addWidget(m_create, 0, Qt::AlignHCenter);
    refreshTexts();
    refreshStyle();
}

void StudioEmptyState::refreshTexts()
{
    const StudioTexts texts = StudioTexts::of(this);
    m_title->setText(texts.emptyTitle());
    m_text->setText(texts.emptyText());
    m_create->setText(texts.emptyAction());
}

void StudioEmptyState::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    // The colour is drawn into the pixmap, so a new theme needs a new pixmap; 36 matches the
    // label's fixed size.
    m_icon->setPixmap(
        LucideGlyphs::icon(StudioGlyphs::kStory, 36, theme.scheme.onSurfaceVariant).pixmap(36, 36));
    m_title->setFont(theme.textTheme.titleMedium.font());
    m_create->setIcon(
        LucideGlyphs::icon(LucideGlyphs::kPlus, 18, theme.components.filledButton.foreground));
}
