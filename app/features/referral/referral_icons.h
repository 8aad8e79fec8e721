#pragma once

#include <QIcon>

class QWidget;

// The line icons of the rewards page's buttons, in the theme's colours of host.
namespace ReferralIcons {

enum class Glyph { copy, copied, download };

QIcon icon(const QWidget *host, Glyph glyph);

} // namespace ReferralIcons
