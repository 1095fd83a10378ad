#pragma once

// Easing curves of the tween's quartic, quintic and spring transitions.
// Every function has the same signature, so the tween can keep them in one
// table of function pointers: p_t is the time elapsed in the step, p_b the
// start value, p_c the change (end minus start) and p_d the duration. Each
// returns p_b at p_t = 0 and p_b + p_c at p_t = p_d. A duration of 0 is not
// checked: the division by zero gives infinities or NaN.

// Fourth power.
float quart_ease_in(float p_t, float p_b, float p_c, float p_d);
float quart_ease_out(float p_t, float p_b, float p_c, float p_d);
float quart_ease_in_out(float p_t, float p_b, float p_c, float p_d);
float quart_ease_out_in(float p_t, float p_b, float p_c, float p_d);

// Fifth power.
float quint_ease_in(float p_t, float p_b, float p_c, float p_d);
float quint_ease_out(float p_t, float p_b, float p_c, float p_d);
float quint_ease_in_out(float p_t, float p_b, float p_c, float p_d);
float quint_ease_out_in(float p_t, float p_b, float p_c, float p_d);

// A spring that overshoots the end value and settles on it.
float spring_ease_in(float p_t, float p_b, float p_c, float p_d);
float spring_ease_out(float p_t, float p_b, float p_c, float p_d);
float spring_ease_in_out(float p_t, float p_b, float p_c, float p_d);
float spring_ease_out_in(float p_t, float p_b, float p_c, float p_d);
