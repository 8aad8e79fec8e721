/*
 * Shows the collapsible history header in both of its states, one above the other, with a caption
 * over each. A single loop builds the two, and the column is then wrapped in a viewport.
 */
#include "gallery_registry.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/app_viewport.h"
#include "platform/controls/collapsible_history_header.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

QWidget *buildPage(QWidget *parent)
{
    const bool chinese = strings(parent).isChinese();
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl);
    layout->setSpacing(kPaddingS);
    // The flag picks the caption, the title and the state together: the first pass gives the
    // expanded video header, the second the collapsed studio header.
    for (const bool expanded : {true, false}) {
        auto *caption = new QLabel(expanded ? (chinese ? u"展开"_s : u"Expanded"_s)
                                            : (chinese ? u"折叠"_s : u"Collapsed"_s),
                                   content);
        caption->setProperty("tone", u"muted"_s);
        layout->addWidget(caption);
        auto *header = new CollapsibleHistoryHeader(content);
        header->setTitle(expanded ? (chinese ? u"视频历史"_s : u"Video history"_s)
                                  : (chinese ? u"工作室历史"_s : u"Studio history"_s));
        header->setExpanded(expanded);
        layout->addWidget(header);
        // Comes on top of the layout's own spacing, so a caption sits nearer to its own header
        // than to the one before.
        layout->addSpacing(kPaddingS);
    }
    // Fixes the column's width, so both headers are laid out equally wide whatever the size of the
    // viewport.
    content->setFixedWidth(420);
    return new AppViewport(content, parent);
}

const bool kRegistered = registerGalleryPage(u"collapsible-history-header"_s, buildPage);

} // namespace
