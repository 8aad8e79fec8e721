#pragma once

#include "features/studio/tavvi/tavvi_painted_rows_view.h"

// The relationship rows and cards at their full height: the page around the view scrolls.
// A click on an enabled painted button, its accessible press, or Return and Space on the
// button chosen with Left and Right asks for that button's action; rows open nothing.
class TavviRelationshipListView : public TavviPaintedRowsView
{
    Q_OBJECT

public:
    explicit TavviRelationshipListView(QWidget *parent = nullptr);
};
