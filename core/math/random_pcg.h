#pragma once

// The engine's pseudo-random generator: PCG32 (64-bit state, XSH RR output)
// with float conversions, ranges, a normal distribution and weighted choice.

#include "core/math/math_funcs.h"

template <typename T>
class Vector;

// State record of one PCG32 generator: 16 bytes.
struct pcg32_random_t {
	uint64_t state = 0;
	uint64_t inc = 0; // Always odd once seeded.
};

// One step: advance the LCG, return the XSH RR output of the old state.
constexpr uint32_t pcg32_random_r(pcg32_random_t *p_rng) {
	const uint64_t oldstate = p_rng->state;
	p_rng->state = oldstate * 6364136223846793005ULL + p_rng->inc;
	const uint32_t xorshifted = (uint32_t)(((oldstate >> 18u) ^ oldstate) >> 27u);
	const uint32_t rot = (uint32_t)(oldstate >> 59u);
	return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31u));
}

// Picks the stream, then the two-step start used by the published generator.
constexpr void pcg32_srandom_r(pcg32_random_t *p_rng, uint64_t p_initstate, uint64_t p_initseq) {
	p_rng->state = 0U;
	p_rng->inc = (p_initseq << 1u) | 1u;
	pcg32_random_r(p_rng);
	p_rng->state += p_initstate;
	pcg32_random_r(p_rng);
}

// Uniform value in [0, p_bound) without modulo bias (p_bound >= 1).
constexpr uint32_t pcg32_boundedrand_r(pcg32_random_t *p_rng, uint32_t p_bound) {
	const uint32_t threshold = (0u - p_bound) % p_bound;
	for (;;) {
		const uint32_t r = pcg32_random_r(p_rng);
		if (r >= threshold) {
			return r % p_bound;
		}
	}
}

// 32 bytes. A plain value; copies continue the same sequence independently.
class RandomPCG {
	pcg32_random_t pcg;
	uint64_t seed_value = 0; // The seed last given (or made by randomize).
	uint64_t stream_value = 0; // The stream selector, fixed after construction.

public:
	static constexpr uint64_t DEFAULT_SEED = Math::DEFAULT_SEED;
	static constexpr uint64_t DEFAULT_INC = Math::DEFAULT_INC;

	// Constant-initialised, so static generators are ready before any other
	// static initialiser runs.
	constexpr RandomPCG(uint64_t p_seed = DEFAULT_SEED, uint64_t p_inc = DEFAULT_INC) :
			pcg(), seed_value(p_seed), stream_value(p_inc) {
		pcg32_srandom_r(&pcg, seed_value, stream_value);
	}

	constexpr void seed(uint64_t p_seed) {
		seed_value = p_seed;
		pcg32_srandom_r(&pcg, seed_value, stream_value);
	}
	constexpr uint64_t get_seed() const { return seed_value; }

	// Resumes a sequence at a state read with get_state; seed and stream stay.
	constexpr void set_state(uint64_t p_state) { pcg.state = p_state; }
	constexpr uint64_t get_state() const { return pcg.state; }

	// Re-seeds from the clock mixed with the current state, so two calls in
	// the same microsecond still differ.
	void randomize();

	constexpr uint32_t rand() { return pcg32_random_r(&pcg); }
	// Uniform in [0, p_bound); a zero bound gives 0 without drawing.
	constexpr uint32_t rand(uint32_t p_bound) { return p_bound == 0 ? 0 : pcg32_boundedrand_r(&pcg, p_bound); }

	// Uniform in [0, 1]; every bit of the mantissa is random, and the
	// exponent falls off geometrically so small values keep full precision.
	double randd();
	float randf();

	// Normal distribution (Box-Muller). The float form works in mixed
	// precision: logarithm and cosine in float, the rest in double.
	double randfn(double p_mean, double p_deviation);
	float randfn(float p_mean, float p_deviation);

	double random(double p_from, double p_to) { return randd() * (p_to - p_from) + p_from; }
	float random(float p_from, float p_to) { return randf() * (p_to - p_from) + p_from; }
	// Both ends included, in either order; equal bounds draw nothing.
	int32_t random(int32_t p_from, int32_t p_to);

	// Index chosen with probability proportional to its weight; -1 for an
	// empty array, a negative weight (both reported) or all-zero weights.
	int64_t rand_weighted(const Vector<float> &p_weights);
};
