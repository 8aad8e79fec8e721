#pragma once

// What the photo-library writer reports when a save into the library fails, in the order the
// studio tells them apart.
enum class TavviGalleryFailure {
    accessDenied,
    notEnoughSpace,
    unsupportedFormat,
    unexpected,
};
