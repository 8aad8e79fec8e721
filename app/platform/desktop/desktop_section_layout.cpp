/*
 * Places a scrollable column of tabs, a one-pixel divider and a body side by side using plain
 * geometry instead of a layout. The constructor decides once whether a column exists, and each
 * resize follows that decision. Tabs cannot be added later through this class, and switching
 * sections is left to the tabs' own actions.
 */
#include "platform/desktop/desktop_section_layout.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/desktop_divider.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The column's fill: the low surface container, surface when the scheme has none.
class SectionTabColumn : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
        // The temporary painter ends with this statement, before the paint event returns, as Qt
        // requires.
        QPainter(this).fillRect(rect(),
                                scheme.surfaceContainerLow.isValid() ? scheme.surfaceContainerLow
                                                                     : scheme.surface);
    }
};

} // namespace

DesktopSectionLayout::DesktopSectionLayout(const QString &tabColumnName,
                                           const QList<QWidget *> &tabs,
                                           QWidget *body,
                                           QWidget *parent)
    : QWidget(parent), m_body(body)
{
    body->setParent(this);
    // Leaving early keeps the column and divider null, which resizeEvent and hasDivider rely on to
    // recognise a layout without tabs.
    if (tabs.isEmpty())
        return;
    m_column = new QScrollArea(this);
    m_column->setObjectName(tabColumnName);
    m_column->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so tabs are laid out to the column's width and the
    // overflow scrolls vertically.
    m_column->setWidgetResizable(true);
    m_column->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new SectionTabColumn;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(VantleToken::kPaddingS,
                               VantleToken::kPaddingS,
                               VantleToken::kPaddingS,
                               VantleToken::kPaddingS);
    column->setSpacing(VantleToken::kPaddingS);
    for (QWidget *tab : tabs)
        column->addWidget(tab);
    // The stretch takes the spare height, keeping the tabs packed at the top.
    column->addStretch(1);
    // The scroll area takes ownership of the content here. The content's layout has to be in place
    // by this point for it to be sized and shown properly.
    m_column->setWidget(content);
    m_divider = new DesktopDivider(Qt::Vertical, this);
}

int DesktopSectionLayout::tabColumnWidth(int availableWidth)
{
    // A width of 200 gives 64, raised to 100; 400 gives 128 as it is; 600 gives 192, lowered to
    // 168.
    return std::clamp(int(std::lround(availableWidth * kTabColumnFraction)),
                      kMinTabColumnWidth,
                      kMaxTabColumnWidth);
}

QWidget *DesktopSectionLayout::tabColumn() const
{
    return m_column;
}

void DesktopSectionLayout::resizeEvent(QResizeEvent *)
{
    if (!m_column) {
        m_body->setGeometry(rect());
        return;
    }
    const int columnWidth = tabColumnWidth(width());
    m_column->setGeometry(0, 0, columnWidth, height());
    m_divider->setGeometry(columnWidth, 0, 1, height());
    const int left = columnWidth + 1;
    // At a width of 400 the column ends at 128, the divider takes one pixel and the body gets 271
    // from x = 129. Below 101 px the body's width would turn negative, so it stops at zero.
    m_body->setGeometry(left, 0, qMax(0, width() - left), height());
}
