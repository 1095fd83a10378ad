#pragma once

// Conversions between sRGB and the perceptual OkLab-based spaces OkHSL and
// OkHSV, as published with OkLab. Single precision throughout; used by Color.

namespace OkLab {

struct RGB {
	float r;
	float g;
	float b;
};

struct HSL {
	float h;
	float s;
	float l;
};

struct HSV {
	float h;
	float s;
	float v;
};

// Lightness exactly 1 gives white and exactly 0 black. The result is not
// clamped: hues at the gamut edge may land a rounding error outside [0, 1].
RGB okhsl_to_srgb(const HSL &p_hsl);
RGB okhsv_to_srgb(const HSV &p_hsv);
// Greys have no hue: the hue (and for black every component) may be NaN.
HSL srgb_to_okhsl(const RGB &p_rgb);

} // namespace OkLab
