/*
 * Draws the history pagination bar in four states, one below the other: first page, middle page,
 * loading, and last page. Each row of the table supplies a caption in both languages and the
 * values its bar is given, and the string scope around the page decides which caption is used.
 */
#include "gallery_registry.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/app_viewport.h"
#include "platform/controls/history_pagination_bar.h"
#include "platform/reduced_motion.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// The bar is told its page and its two directions separately, so a row has to agree with itself:
// page 1 cannot go back, and page 12, the last one here, cannot go forward.
struct State
{
    QString english;
    QString chinese;
    int page;
    bool canGoBack;
    bool canGoForward;
    bool loading;
};

QWidget *buildPage(QWidget *parent)
{
    // The spinner holds still for the picture.
    ReducedMotion::instance().setOverride(true);
    const bool chinese = strings(parent).isChinese();
    const State states[] = {
        {u"First page"_s, u"第一页"_s, 1, false, true, false},
        {u"Middle page"_s, u"中间页"_s, 3, true, true, false},
        {u"Loading the next page"_s, u"正在加载下一页"_s, 3, true, true, true},
        {u"Last page"_s, u"最后一页"_s, 12, true, false, false},
    };

    // Has no parent yet; it is handed to the AppViewport at the end.
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl);
    layout->setSpacing(kPaddingS);
    for (const State &state : states) {
        auto *caption = new QLabel(chinese ? state.chinese : state.english, content);
        caption->setProperty("tone", u"muted"_s);
        layout->addWidget(caption);
        auto *bar = new HistoryPaginationBar(content);
        bar->setPage(state.page);
        bar->setCanGoBack(state.canGoBack);
        bar->setCanGoForward(state.canGoForward);
        bar->setLoading(state.loading);
        layout->addWidget(bar);
        // Added on top of the layout's own spacing, so a bar stands closer to its own caption
        // above than to the next one below.
        layout->addSpacing(kPaddingS);
    }
    content->setFixedWidth(560);
    return new AppViewport(content, parent);
}

const bool kRegistered = registerGalleryPage(u"history-pagination-bar"_s, buildPage);

} // namespace
