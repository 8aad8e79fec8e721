#pragma once

// Base of the sets of extra values a theme can carry beside its scheme. Interpolation between
// two themes hands each extension the other theme's one, which may be of another kind.
class VantleThemeExtension
{
public:
    virtual ~VantleThemeExtension() = default;

protected:
    VantleThemeExtension() = default;
    VantleThemeExtension(const VantleThemeExtension &) = default;
    VantleThemeExtension &operator=(const VantleThemeExtension &) = default;
};
