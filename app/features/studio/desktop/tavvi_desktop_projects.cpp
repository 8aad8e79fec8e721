/*
 * Arranges a title line, status rows, cards and a button in a centred column that scrolls as one
 * page. The constructor places whatever the content holds, leaving out null cards and buttons. The
 * title can be changed later through setTitle(), which also reads its font from the theme again.
 */
#include "features/studio/desktop/tavvi_desktop_projects.h"

#include "core/theme/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TavviDesktopProjects::TavviDesktopProjects(Content content, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(u"tavvi-desktop-projects"_s);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *outer = new QWidget;
    outer->setAutoFillBackground(false);
    auto *centring = new QHBoxLayout(outer);
    centring->setContentsMargins(kInset, kInset, kInset, kInset);
    auto *column = new QWidget;
    // The insets lie outside the column, so it may reach 1480 - 48 = 1432 and the whole still
    // stays within kMaxWidth.
    column->setMaximumWidth(kMaxWidth - 2 * kInset);
    // The column takes the width up to its maximum; only then do the sides grow.
    centring->addStretch(0);
    centring->addWidget(column, 1);
    centring->addStretch(0);
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(16);
    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    m_title = new QLabel(content.title);
    m_title->setObjectName(u"tavvi-desktop-projects-title"_s);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    // The stretch gives the title all width the button leaves, so a long title wraps instead of
    // pushing the button out.
    header->addWidget(m_title, 1);
    if (content.createButton)
        header->addWidget(content.createButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    rows->addLayout(header);
    for (QWidget *child : std::as_const(content.children))
        rows->addWidget(child);
    if (content.cards)
        rows->addWidget(content.cards);
    if (content.moreButton)
        rows->addWidget(content.moreButton, 0, Qt::AlignHCenter);
    // Collects spare height below the last row, so a short page stays at the top instead of
    // spreading its rows.
    rows->addStretch(1);
    setWidget(outer);
    // The page's surface shows through; setWidget() turns the fill on.
    viewport()->setAutoFillBackground(false);
    outer->setAutoFillBackground(false);
    // Needs m_title, and the theme is looked up through this widget.
    refreshStyle();
}

void TavviDesktopProjects::setTitle(const QString &title)
{
    m_title->setText(title);
    refreshStyle();
}

void TavviDesktopProjects::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_title->setFont(theme.textTheme.titleMedium.font());
}
