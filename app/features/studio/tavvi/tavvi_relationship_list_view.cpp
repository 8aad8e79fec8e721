/*
 * Sets up the painted rows view with the relationship delegate and gives it a fixed object name.
 */
#include "features/studio/tavvi/tavvi_relationship_list_view.h"

#include "features/studio/tavvi/tavvi_relationship_row_delegate.h"

using namespace Qt::StringLiterals;

TavviRelationshipListView::TavviRelationshipListView(QWidget *parent)
    : TavviPaintedRowsView(new TavviRelationshipRowDelegate, parent)
{
    setObjectName(u"tavvi-relationship-rows"_s);
}
