#include "core/math/random_pcg.h"

#include "core/error/error_macros.h"
#include "core/os/os.h"
#include "core/templates/vector.h"

#include <chrono>
#include <cstdio>

void RandomPCG::randomize() {
	uint64_t unix_seconds = 0;
	uint64_t ticks_usec = 0;
	if (OS *os = OS::get_singleton()) {
		unix_seconds = (uint64_t)os->get_unix_time();
		ticks_usec = os->get_ticks_usec();
	} else {
		// Before the OS layer exists (tools, tests) the C++ clocks stand in.
		using namespace std::chrono;
		unix_seconds = (uint64_t)duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
		ticks_usec = (uint64_t)duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
	}
	seed((unix_seconds + ticks_usec) * pcg.state + DEFAULT_INC);
}

double RandomPCG::randd() {
	const uint32_t proto_exp_offset = rand();
	if (unlikely(proto_exp_offset == 0)) {
		return 0;
	}
	// Two separate statements: the high word is drawn first.
	const uint64_t high = rand();
	const uint64_t low = rand();
	const uint64_t significand = (high << 32) | low | 0x8000000000000001ULL;
	return std::ldexp((double)significand, -64 - __builtin_clz(proto_exp_offset));
}

float RandomPCG::randf() {
	const uint32_t proto_exp_offset = rand();
	if (unlikely(proto_exp_offset == 0)) {
		return 0;
	}
	const uint32_t significand = rand() | 0x80000001U;
	return std::ldexp((float)significand, -32 - __builtin_clz(proto_exp_offset));
}

double RandomPCG::randfn(double p_mean, double p_deviation) {
	double temp = randd();
	if (temp < CMP_EPSILON) {
		temp += CMP_EPSILON; // Keeps the logarithm finite.
	}
	const double u2 = randd();
	return std::sqrt(-2.0 * std::log(temp)) * std::cos(6.283185307179586 * u2) * p_deviation + p_mean;
}

float RandomPCG::randfn(float p_mean, float p_deviation) {
	float temp = randf();
	if ((double)temp < CMP_EPSILON) {
		temp = (float)(temp + CMP_EPSILON);
	}
	const float u2 = randf();
	const double radius = std::sqrt(-2.0 * (double)std::log(temp));
	return (float)(radius * (double)std::cos(6.2831855f * u2) * (double)p_deviation + (double)p_mean);
}

int32_t RandomPCG::random(int32_t p_from, int32_t p_to) {
	if (p_from == p_to) {
		return p_from;
	}
	const int32_t lo = MIN(p_from, p_to);
	const int32_t hi = MAX(p_from, p_to);
	const uint32_t span = (uint32_t)hi - (uint32_t)lo;
	if (span == UINT32_MAX) {
		// The whole 32-bit range: any output will do, and span + 1 would wrap.
		return (int32_t)((uint32_t)lo + rand());
	}
	return (int32_t)((uint32_t)lo + rand(span + 1));
}

int64_t RandomPCG::rand_weighted(const Vector<float> &p_weights) {
	ERR_FAIL_COND_V_MSG(p_weights.is_empty(), -1, "Weights array is empty.");
	const int64_t size = p_weights.size();
	const float *weights = p_weights.ptr();
	float weights_sum = 0.0f;
	for (int64_t i = 0; i < size; ++i) {
		if (unlikely(weights[i] < 0.0)) {
			char message[128];
			snprintf(message, sizeof(message), "Weight array contains the negative value %f at index %d.", (double)weights[i], (int)i);
			ERR_FAIL_COND_V_MSG(weights[i] < 0.0, -1, message);
		}
		weights_sum += weights[i];
	}

	float remaining = randf() * weights_sum;
	for (int64_t i = 0; i < size; ++i) {
		remaining -= weights[i];
		if (remaining < 0) {
			return i;
		}
	}
	// Rounding left a remainder: the last index that could have been chosen.
	for (int64_t i = size - 1; i >= 0; --i) {
		if (weights[i] > 0) {
			return i;
		}
	}
	return -1;
}
