/*
 * Puts the launch page next to two still frames of the brand logo, in one row without gaps or
 * margins. The widths of 480, 320 and 320 add up to a picture 1120 wide and 320 high.
 */
#include "gallery_registry.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "shell/launch/brand_logo_painter.h"
#include "shell/launch/launch_animation_page.h"

#include <QHBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// One frame of the mark on the page background.
class LogoFrame : public QWidget
{
public:
    // Both values are fixed in the painter for the widget's lifetime, so the frame looks the same
    // whenever it is painted.
    LogoFrame(qreal progress, qreal settle, QWidget *parent)
        : QWidget(parent), m_painter(progress, settle)
    {
        setFixedSize(320, 320);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The theme is looked up at paint time through the widget's ancestors, so each variant
        // gets its own background.
        painter.fillRect(rect(), ThemeScope::of(this).components.pageBackground);
        m_painter.paint(painter, rect());
    }

private:
    BrandLogoPainter m_painter;
};

QWidget *buildPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *launch = new LaunchAnimationPage(nullptr, page);
    launch->setFixedSize(480, 320);
    layout->addWidget(launch);
    // One frame part of the way, at progress 0.3 with settle still 0, and one with both values at
    // 1.
    layout->addWidget(new LogoFrame(0.3, 0, page));
    layout->addWidget(new LogoFrame(1, 1, page));
    return page;
}

const bool kRegistered = registerGalleryPage(u"launch-animation"_s, buildPage);

} // namespace
