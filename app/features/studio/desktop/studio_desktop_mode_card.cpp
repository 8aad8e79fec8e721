/*
 * Assembles one large button out of labels and a hint, and paints its background itself. The
 * constructor fixes the texts and the layout; refreshStyle() supplies what comes from the theme
 * and runs again when the scope follower in the header calls it. Each repaint fills the card's
 * shape with the accent surface before the frame is drawn over it, while the child widgets draw
 * themselves on top.
 */
#include "features/studio/desktop/studio_desktop_mode_card.h"

#include "features/studio/desktop/studio_desktop_action_hint.h"
#include "features/studio/desktop/studio_desktop_card_frame.h"
#include "features/studio/desktop/studio_module_surface.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

//  +-20--------------------------------+
//  | [icon 28] 16 title                |
//  |              8 description        |
//  |              (free space)         |
//  |              16 action hint       |
//  +-----------------------------------+
StudioDesktopModeCard::StudioDesktopModeCard(Content content, QWidget *parent)
    : QAbstractButton(parent), m_content(std::move(content))
{
    // The parameter was moved from in the initialiser list, so the body reads m_content
    // throughout.
    setObjectName(m_content.tapKey);
    setAccessibleName(m_content.title);
    setAccessibleDescription(m_content.description);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint the card when the pointer enters or leaves it, without mouse tracking.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(28, 28);
    m_title = new QLabel(m_content.title, this);
    m_description = new QLabel(m_content.description, this);
    m_description->setProperty("tone", u"muted"_s);
    for (QLabel *label : {m_title, m_description}) {
        // Titles and descriptions are shown literally, even if they contain something that looks
        // like markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        // The mouse reaches the card beneath, so a press on the text is a press on the button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_hint = new StudioDesktopActionHint(m_content.actionLabel, this);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    texts->addWidget(m_title);
    texts->addSpacing(8);
    texts->addWidget(m_description);
    // Takes up spare height, which keeps the hint at the bottom edge when a neighbouring card with
    // longer text makes the row taller.
    texts->addStretch(1);
    texts->addSpacing(16);
    texts->addWidget(m_hint);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(16);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    // Comes last because it dereferences the labels made above.
    refreshStyle();
}

void StudioDesktopModeCard::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_icon->setPixmap(LucideGlyphs::icon(m_content.icon, 28, m_content.accent).pixmap(28, 28));
    m_title->setFont(theme.textTheme.titleLarge.font());
    m_description->setFont(theme.textTheme.bodyMedium.font());
    update();
}

void StudioDesktopModeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(StudioDesktopCardFrame::shape(this),
                     studioModuleSurface(this, m_content.accent));
    StudioDesktopCardFrame::paintOver(painter, this);
}
