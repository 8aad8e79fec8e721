/*
 * Shows a viewport with safe-area insets around a bordered panel whose label reports the
 * viewport's media size. The label is filled once by hand and again on each mediaSizeChanged
 * signal.
 */
#include "gallery_registry.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/app_viewport.h"
#include "platform/controls/tech_panel.h"

#include <QLabel>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

QWidget *buildPage(QWidget *parent)
{
    const bool chinese = strings(parent).isChinese();
    auto *label = new QLabel;
    label->setWordWrap(true);
    // The child's border shows where the kept-clear sides end.
    auto *child = new TechPanel(label);
    child->setPadding(QMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL));

    auto *viewport = new AppViewport(child, parent);
    // A notched display: the child keeps clear of the sides only.
    viewport->setSafeAreaInsets(QMargins(kGapSection, kGapSection, kGapSection, kGapSection));
    // With insets of 32, as the label's text gives them, a width of 520 leaves 520 - 2 × 32 = 456
    // between the sides.
    viewport->setFixedSize(520, 140);
    const auto describe = [label, chinese](QSize size) {
        label->setText((chinese ? u"视口左右各留出 32 的安全区；子视图可用空间 %1 × %2"_s
                                : u"Safe area of 32 kept clear at the sides only; the child "
                                  u"has %1 × %2"_s)
                           .arg(size.width())
                           .arg(size.height()));
    };
    // The label is the connection's context object, so Qt drops the connection when the label is
    // destroyed and the captured pointer is not used after that.
    QObject::connect(viewport, &AppViewport::mediaSizeChanged, label, describe);
    // The size was fixed before the signal was connected, so the label would stay empty until the
    // next change without this call.
    describe(viewport->mediaSize());
    return viewport;
}

const bool kRegistered = registerGalleryPage(u"app-viewport"_s, buildPage);

} // namespace
