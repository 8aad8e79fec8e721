#pragma once

#include <QColor>
#include <QImage>

#include <optional>

// The accent colour of a logo: the colour of a plate that reaches the edges, else the most
// frequent colour that is neither transparent nor nearly white; none when there is neither.
// Works on a 32 x 32 nearest-neighbour sample, so the cost does not depend on the logo's size.
std::optional<QColor> marketplaceLogoAccent(const QImage &logo);
