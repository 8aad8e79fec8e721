/*
 * Builds a centred column of icon, title and hint, and fills it from the current texts and theme.
 * The constructor lays out empty labels, then calls refresh, the one place that gives them
 * content. setTrash switches between the two variants and goes through refresh again, as does the
 * scope follower, so a change of mode and a change of scope take the same path.
 */
#include "features/storage/storage_empty_state.h"

#include "features/storage/storage_texts.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StorageEmptyState::StorageEmptyState(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"storage-empty"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 32, 16, 32);
    column->setSpacing(0);
    column->addStretch(1);
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    m_title = new QLabel(this);
    m_title->setObjectName(u"storage-empty-title"_s);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    column->addSpacing(6);
    m_hint = new QLabel(this);
    m_hint->setObjectName(u"storage-empty-hint"_s);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);
    column->addStretch(1);
    refresh();
}

void StorageEmptyState::setTrash(bool trash)
{
    // An unchanged mode costs nothing: the icon is not rendered again.
    if (trash == m_trash)
        return;
    m_trash = trash;
    refresh();
}

QString StorageEmptyState::title() const
{
    return m_title->text();
}

QString StorageEmptyState::hint() const
{
    return m_hint->text();
}

bool StorageEmptyState::hintShown() const
{
    // isHidden tells whether the label itself was hidden, so the answer is right even before the
    // parent widget is on screen, when isVisible would be false.
    return !m_hint->isHidden();
}

void StorageEmptyState::refresh()
{
    const StorageTexts texts = StorageTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const char32_t glyph = m_trash ? LucideGlyphs::kTrash : LucideGlyphs::kCollection;
    m_icon->setPixmap(LucideGlyphs::icon(glyph, 46, theme.colors.textMuted).pixmap(46, 46));
    m_title->setText(m_trash ? texts.trashEmptyTitle() : texts.emptyTitle());
    m_title->setFont(theme.textTheme.titleMedium.font());
    // The hint's text is set in both modes and only its visibility differs, so hint() returns
    // words in the Trash too.
    m_hint->setText(texts.emptyHint());
    m_hint->setHidden(m_trash);
    m_hint->setStyleSheet(u"color: %1;"_s.arg(theme.colors.textMuted.name(QColor::HexArgb)));
}
