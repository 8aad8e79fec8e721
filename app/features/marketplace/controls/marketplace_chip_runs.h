#pragma once

#include "core/theme/vantle_tokens.h"
#include "platform/controls/wrap_layout.h"

// How the marketplace wraps its chips: each on the top of its run, and a size hint of every
// chip on one run.
inline constexpr WrapLayout::Options kMarketplaceChipRuns{
    .spacing = VantleToken::kPaddingS,
    .rowAlignment = Qt::AlignTop,
    .hint = WrapLayout::Hint::oneRow,
};
