/*
 * Draws relationship graphs of several sizes from a made-up cast and made-up links, and below them
 * the exported image of one of them. castOf and linksOf work out their content from the index
 * alone, so the same counts give the same graph. What joins the two is the id form "c0", "c1" and
 * so on: a link finds its characters by these ids.
 */
#include "gallery_registry.h"

#include "features/studio/tavvi/tavvi_relationship_graph.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/app_viewport.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

std::shared_ptr<const TavviGraphNames> castOf(int count, bool chinese)
{
    const QStringList english = {u"Lin Yue"_s,
                                 u"Chen Mo"_s,
                                 u"Old Zhou, the innkeeper"_s,
                                 u"Su Qing"_s,
                                 u"Captain Wei"_s,
                                 u"Ah Bao"_s,
                                 u"Madam Liu"_s,
                                 u"Xiao Tang"_s,
                                 u"The stranger"_s,
                                 u"Gu Ming"_s,
                                 u"Fang Hua"_s,
                                 u"Uncle Jiang"_s};
    const QStringList han = {u"林月"_s,
                             u"陈默"_s,
                             u"客栈老板老周"_s,
                             u"苏晴"_s,
                             u"魏队长"_s,
                             u"阿宝"_s,
                             u"柳夫人"_s,
                             u"小唐"_s,
                             u"陌生人"_s,
                             u"顾明"_s,
                             u"方华"_s,
                             u"江叔"_s};
    TavviGraphNames names;
    // The index wraps at the length of the English list for both languages, so the two lists must
    // stay equally long. A count of 13 would give c12 the first name again.
    for (int i = 0; i < count; ++i)
        names.append({u"c%1"_s.arg(i), (chinese ? han : english).at(i % english.size())});
    return std::make_shared<const TavviGraphNames>(names);
}

std::shared_ptr<const TavviRelationshipGraph::Edges> linksOf(int nodes, int count, bool chinese)
{
    const QStringList english = {u"sister"_s, u"rival"_s, u"owes a debt to"_s, u"mentor"_s};
    const QStringList han = {u"姐妹"_s, u"对手"_s, u"欠债"_s, u"师父"_s};
    TavviRelationshipGraph::Edges edges;
    // Links are spread by arithmetic. With 3 nodes, i = 0 joins c0 to c1, and i = 1 gives (3 + 1)
    // % 3 = 1, a link from c1 to itself. With 10 nodes, i = 10 joins c0 to c1 a second time under
    // another label.
    for (int i = 0; i < count; ++i) {
        const int from = i % nodes;
        const int to = (i * 3 + 1) % nodes;
        edges.append({i % 2 == 0,
                      u"c%1"_s.arg(from),
                      (chinese ? han : english).at(i % 4),
                      u"c%1"_s.arg(to)});
    }
    // One link more than count, running back from c1 to c0, so that pair is linked in both
    // directions. It needs at least two nodes for c1 to exist.
    edges.append({true, u"c1"_s, (chinese ? han : english).at(1), u"c0"_s});
    return std::make_shared<const TavviRelationshipGraph::Edges>(edges);
}

QWidget *buildPage(QWidget *parent)
{
    const bool chinese = strings(parent).isChinese();
    auto *content = new QWidget;
    auto *layout = new QGridLayout(content);
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl);
    layout->setHorizontalSpacing(kPaddingXl);
    layout->setVerticalSpacing(kPaddingS);
    struct Sample
    {
        int nodes;
        int edges;
        std::optional<QString> focus;
    };
    // Only the third sample has a focus, and c2 is within its six nodes.
    const Sample samples[] = {
        {3, 2, std::nullopt}, {10, 12, std::nullopt}, {6, 8, u"c2"_s}, {12, 20, std::nullopt}};
    int index = 0;
    for (const Sample &sample : samples) {
        auto *graph = new TavviRelationshipGraph(content);
        graph->setFixedWidth(460);
        graph->setGraph(castOf(sample.nodes, chinese),
                        linksOf(sample.nodes, sample.edges, chinese),
                        sample.focus);
        // Two graphs to a row: index 3 goes to row 1, column 1. A fifth sample would land at (2,
        // 0), the cell the exported image takes below.
        layout->addWidget(graph, index / 2, index % 2, Qt::AlignTop);
        ++index;
    }
    // The exported PNG of the focused sample, shown reduced.
    auto *exported = new QLabel(content);
    // Cast, links and focus repeat the third sample by hand, so change both together. The painter
    // is given the colour scheme and font explicitly, taken from the parent's theme.
    const QImage image =
        TavviRelationshipGraph::exportImage(TavviGraphPainter(castOf(6, chinese),
                                                              linksOf(6, 8, chinese),
                                                              ThemeScope::of(parent).scheme,
                                                              Qt::LeftToRight,
                                                              u"c2"_s,
                                                              ThemeScope::of(parent).font()));
    // Brought to the 460 of the graphs above, so that the two renderings can be compared at one
    // size.
    exported->setPixmap(QPixmap::fromImage(image.scaledToWidth(460, Qt::SmoothTransformation)));
    layout->addWidget(exported, 2, 0, Qt::AlignTop);
    return new AppViewport(content, parent);
}

const bool kRegistered = registerGalleryPage(u"tavvi-relationship-graph"_s, buildPage);

} // namespace
