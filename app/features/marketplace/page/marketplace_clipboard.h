#pragma once

#include <QString>

// Where the key dialog copies to: the system clipboard in the application, a recording one
// in tests (the offscreen platform's clipboard does not hold text reliably).
class MarketplaceClipboard
{
public:
    virtual ~MarketplaceClipboard();
    virtual void setText(const QString &text) = 0;

    // The application's clipboard.
    static MarketplaceClipboard &system();
};
