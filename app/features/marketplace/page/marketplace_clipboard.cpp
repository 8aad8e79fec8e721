/*
 * Writes text to Qt's clipboard through one shared object, made on the first call of system();
 * when Qt gives no clipboard, the text is dropped.
 */
#include "features/marketplace/page/marketplace_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

class SystemClipboard final : public MarketplaceClipboard
{
public:
    void setText(const QString &text) override
    {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    }
};

} // namespace

MarketplaceClipboard::~MarketplaceClipboard() = default;

MarketplaceClipboard &MarketplaceClipboard::system()
{
    static SystemClipboard clipboard;
    return clipboard;
}
