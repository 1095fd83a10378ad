#include "core/math/easing_equations.h"

#include <cmath>

// The arithmetic below is single precision in the order written (2t is t + t)
// so that curves match bit for bit wherever they are evaluated; the spring's
// shape alone is computed in double precision.

// ---- quartic ----

float quart_ease_in(float p_t, float p_b, float p_c, float p_d) {
	return p_c * std::pow(p_t / p_d, 4.0f) + p_b;
}

float quart_ease_out(float p_t, float p_b, float p_c, float p_d) {
	return p_b - p_c * (std::pow(p_t / p_d - 1.0f, 4.0f) - 1.0f);
}

float quart_ease_in_out(float p_t, float p_b, float p_c, float p_d) {
	const float s = (p_t / p_d) + (p_t / p_d);
	if (s < 1.0f) {
		return (p_c * 0.5f) * std::pow(s, 4.0f) + p_b;
	}
	return (p_c * -0.5f) * (std::pow(s - 2.0f, 4.0f) - 2.0f) + p_b;
}

float quart_ease_out_in(float p_t, float p_b, float p_c, float p_d) {
	const float h = p_c * 0.5f;
	if (p_t < p_d * 0.5f) {
		return p_b - (std::pow((p_t + p_t) / p_d - 1.0f, 4.0f) - 1.0f) * h;
	}
	return p_b + h + std::pow(((p_t + p_t) - p_d) / p_d, 4.0f) * h;
}

// ---- quintic ----

float quint_ease_in(float p_t, float p_b, float p_c, float p_d) {
	return p_c * std::pow(p_t / p_d, 5.0f) + p_b;
}

float quint_ease_out(float p_t, float p_b, float p_c, float p_d) {
	return (std::pow(p_t / p_d - 1.0f, 5.0f) + 1.0f) * p_c + p_b;
}

float quint_ease_in_out(float p_t, float p_b, float p_c, float p_d) {
	const float s = (p_t / p_d) + (p_t / p_d);
	if (s < 1.0f) {
		return 0.5f * p_c * std::pow(s, 5.0f) + p_b;
	}
	return 0.5f * p_c * (std::pow(s - 2.0f, 5.0f) + 2.0f) + p_b;
}

float quint_ease_out_in(float p_t, float p_b, float p_c, float p_d) {
	const float h = p_c * 0.5f;
	if (p_t < p_d * 0.5f) {
		return (std::pow((p_t + p_t) / p_d - 1.0f, 5.0f) + 1.0f) * h + p_b;
	}
	return std::pow(((p_t + p_t) - p_d) / p_d, 5.0f) * h + (p_b + h);
}

// ---- spring ----

namespace {

// The spring's shape over normalised time: 0 at 0, exactly 1 at 1, above 1 in
// between while it overshoots and swings back.
float spring_shape(float p_u) {
	const float s = 1.0f - p_u;
	const double x = p_u;
	const double w = std::sin((2.5 * x * x * x + 0.2) * (3.141592653589793 * x));
	const double p = (double)std::pow(s, 2.2f);
	return (float)((p * w + x) * ((double)s * 1.2 + 1.0));
}

} // namespace

float spring_ease_out(float p_t, float p_b, float p_c, float p_d) {
	return spring_shape(p_t / p_d) * p_c + p_b;
}

float spring_ease_in(float p_t, float p_b, float p_c, float p_d) {
	// The out curve mirrored in time and value.
	return (p_c - (spring_shape((p_d - p_t) / p_d) * p_c + 0.0f)) + p_b;
}

float spring_ease_in_out(float p_t, float p_b, float p_c, float p_d) {
	const float h = 0.5f * p_c;
	if (p_t < 0.5f * p_d) {
		return (h - (spring_shape((p_d - (p_t + p_t)) / p_d) * h + 0.0f)) + p_b;
	}
	return spring_shape(((p_t + p_t) - p_d) / p_d) * h + (p_b + h);
}

float spring_ease_out_in(float p_t, float p_b, float p_c, float p_d) {
	const float h = 0.5f * p_c;
	if (p_t < 0.5f * p_d) {
		return spring_shape((p_t + p_t) / p_d) * h + p_b;
	}
	return (h - (spring_shape((p_d - ((p_t + p_t) - p_d)) / p_d) * h + 0.0f)) + (p_b + h);
}
