/*
 * Names the two brightnesses that a theme can be built for.
 */
#pragma once

enum class VantleBrightness { Light, Dark };
