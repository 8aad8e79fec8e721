#pragma once

#include <QRect>
#include <QString>

// A control a list delegate paints on some of its rows (a remove button, a selection box). The
// view that paints it says here what the control is, so a screen reader can reach it as a
// button or check box of its own (StorageRowControlsAccessible).
class StorageRowControls
{
public:
    virtual ~StorageRowControls() = default;

    virtual bool rowHasControl(int row) const = 0;
    virtual QString rowControlName(int row) const = 0;
    // A check box when true, a push button otherwise.
    virtual bool rowControlCheckable() const = 0;
    virtual bool rowControlChecked(int row) const = 0;
    // In the view's viewport coordinates.
    virtual QRect rowControlRect(int row) const = 0;
    // Does what a click on the control does.
    virtual void pressRowControl(int row) = 0;
};
