#pragma once

#include "features/developer/support/support_copy.h"
#include "platform/controls/outlined_card.h"

#include <functional>

// The failure card of the support pages: "Could not load" and a retry button.
class SupportError : public OutlinedCard
{
    Q_OBJECT

public:
    SupportError(const QString &objectName,
                 const SupportCopy &copy,
                 std::function<void()> onRetry,
                 QWidget *parent = nullptr);
};
