#include "gallery_registry.h"

#include "features/studio/tavvi/tavvi_relationships.h"
#include "features/studio/tavvi/tavvi_relationships_state.h"

#include "core/json.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A small cast with a script relation, two entries (one of them naming an unknown character)
// and an edit under way.
QWidget *buildPage(QWidget *parent)
{
    const std::optional<Json> draft = parseJson(R"({
        "characters": [
            {"id": "mei", "name": "Mei", "relations": [
                {"target": "luo", "label": "trusts", "desc": "He lets her board without a ticket."}]},
            {"id": "luo", "name": "Captain Luo"},
            {"id": "yan", "name": "Aunt Yan"}
        ],
        "webDetails": {"relationships": [
            {"id": "r1", "from": "luo", "to": "mei", "label": "ferries", "desc": "Every night."},
            {"id": "r2", "from": "yan", "to": "river-spirit", "label": "prays to"}
        ]}
    })");
    // The gallery sizes a page by its hint: a frame of a window's size holds this one.
    auto *frame = new QWidget(parent);
    frame->setFixedSize(900, 1300);
    auto *page = new TavviRelationshipsPage(draft.value_or(Json::object()), [] { return true; });
    page->state().edit(0);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    return frame;
}

const bool kRegistered = registerGalleryPage(u"tavvi-relationships"_s, buildPage);

} // namespace
