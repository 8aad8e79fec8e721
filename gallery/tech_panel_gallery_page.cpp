/*
 * Builds the gallery page that shows two TechPanel boxes side by side on a TechBackground, one
 * with a width limit and one without. buildPage asks strings(parent) for the language once and
 * passes the answer to panelContent as a flag, so both panels use the same language. The
 * initialiser of kRegistered hands buildPage to the registry together with the page's key, and the
 * widgets are made when that function is called.
 */
#include "gallery_registry.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/tech_background.h"
#include "platform/controls/tech_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// Returns the content without a parent, so the caller has to pass it on; buildPage gives it
// straight to TechPanel. The sizes in the hint are plain text and must be edited by hand when the
// limit, padding or margin set in buildPage changes.
QWidget *panelContent(bool chinese)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPaddingM);
    auto *title = new QLabel(chinese ? u"登录"_s : u"Sign in"_s, content);
    QFont font = title->font();
    font.setPixelSize(VantleScale::kSpace20);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title);
    auto *hint = new QLabel(chinese ? u"面板限宽 360，内边距 24，外边距 24"_s
                                    : u"Limited to 360 wide, padding 24, margin 24"_s,
                            content);
    hint->setProperty("tone", u"muted"_s);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto *field = new QLineEdit(content);
    field->setPlaceholderText(chinese ? u"邮箱"_s : u"Email"_s);
    layout->addWidget(field);
    layout->addWidget(new QPushButton(chinese ? u"继续"_s : u"Continue"_s, content));
    return content;
}

QWidget *buildPage(QWidget *parent)
{
    const bool chinese = strings(parent).isChinese();
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl);
    layout->setSpacing(0);

    auto *limited = new TechPanel(panelContent(chinese), row);
    limited->setPadding(QMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl));
    limited->setMargin(QMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl));
    limited->setMaximumBoxWidth(360);
    layout->addWidget(limited, 1, Qt::AlignTop);

    auto *plain = new QLabel(chinese ? u"无限宽，内边距 16，外边距 24"_s
                                     : u"No width limit, padding 16, margin 24"_s);
    plain->setWordWrap(true);
    auto *wide = new TechPanel(plain, row);
    wide->setPadding(QMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL));
    wide->setMargin(QMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl));
    layout->addWidget(wide, 1, Qt::AlignTop);

    // With a fixed width the page looks the same in any window: less two side margins of 24, the
    // value the labels give, 900 leaves 852 for the two equally stretched cells.
    row->setFixedWidth(900);
    return new TechBackground(row, parent);
}

const bool kRegistered = registerGalleryPage(u"tech-panel"_s, buildPage);

} // namespace
