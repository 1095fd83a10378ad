#pragma once

// RandomNumberGenerator: the script-facing random generator. A reference-
// counted object owning one RandomPCG, so scripts and resources can keep
// sequences of their own, seed them, and save and restore their state.
// Not thread-safe: one generator must not be drawn from by two threads.

#include "core/math/random_pcg.h"
#include "core/object/ref_counted.h"

#include <cstdint>

template <typename T>
class Vector;

class RandomNumberGenerator : public RefCounted {
	ZVCLASS(RandomNumberGenerator, RefCounted);

	RandomPCG randbase;

protected:
	static void _bind_methods();

public:
	// Restarts the sequence of p_seed; the stream never changes.
	void set_seed(uint64_t p_seed) { randbase.seed(p_seed); }
	uint64_t get_seed() { return randbase.get_seed(); }

	// Resumes a sequence at a state read with get_state.
	void set_state(uint64_t p_state) { randbase.set_state(p_state); }
	uint64_t get_state() const { return randbase.get_state(); }

	void randomize() { randbase.randomize(); }

	uint32_t randi() { return randbase.rand(); }
	float randf() { return randbase.randf(); }
	float randf_range(float p_from, float p_to) { return randbase.random(p_from, p_to); }
	float randfn(float p_mean = 0.0f, float p_deviation = 1.0f) { return randbase.randfn(p_mean, p_deviation); }
	// Both ends included, in either order.
	int32_t randi_range(int32_t p_from, int32_t p_to) { return randbase.random(p_from, p_to); }
	// Index picked in proportion to its weight; -1 (reported) on bad input.
	int64_t rand_weighted(const Vector<float> &p_weights);

	// Seeded from the clock at once, so two generators made at different
	// moments give different sequences.
	RandomNumberGenerator();
};
