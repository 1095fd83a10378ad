#include "core/math/math_funcs.h"

#include "core/templates/hashfuncs.h"

#include "core/error/error_macros.h"
#include "core/math/random_pcg.h"

// Constant-initialised (RandomPCG's constructor is constexpr), so it is
// ready for every other static initialiser.
constinit RandomPCG Math::global_rng(Math::DEFAULT_SEED, Math::DEFAULT_INC);

int Math::step_decimals(double p_step) {
	static const int maxn = 10;
	static const double sd[maxn] = {
		0.9999, // Somehow compensate for floating point error.
		0.09999,
		0.009999,
		0.0009999,
		0.00009999,
		0.000009999,
		0.0000009999,
		0.00000009999,
		0.000000009999,
		0.0000000009999
	};

	const double abs = std::fabs(p_step);
	const double decs = abs - (double)(int64_t)abs; // Strip away integer part.
	for (int i = 0; i < maxn; i++) {
		if (decs >= sd[i]) {
			return i;
		}
	}
	return 0;
}

int Math::step_decimals_or_max(double p_step) {
	if (p_step < 1e-13) {
		return 16;
	}
	return step_decimals(p_step);
}

double Math::ease(double p_x, double p_curve) {
	if (p_x < 0) {
		p_x = 0;
	} else if (p_x > 1.0) {
		p_x = 1.0;
	}
	if (p_curve > 0) {
		if (p_curve < 1.0) {
			return 1.0 - std::pow(1.0 - p_x, 1.0 / p_curve);
		}
		return std::pow(p_x, p_curve);
	}
	if (p_curve < 0) {
		if (p_x < 0.5) {
			return std::pow(p_x * 2.0, -p_curve) * 0.5;
		}
		return (1.0 - std::pow(1.0 - (p_x - 0.5) * 2.0, -p_curve)) * 0.5 + 0.5;
	}
	return 0; // No ease (raw).
}

double Math::snapped(double p_value, double p_step) {
	if (p_step != 0) {
		p_value = std::floor(p_value / p_step + 0.5) * p_step;
	}
	return p_value;
}

uint32_t Math::larger_prime(uint32_t p_val) {
	// The hash tables' prime capacities, walked with an end marker.
	const uint32_t *primes = hash_table_size_primes;
	for (uint32_t idx = 0;; idx++) {
		const uint32_t prime = idx < HASH_TABLE_SIZE_MAX ? primes[idx] : 0;
		if (prime == 0) {
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"primes[idx] == 0\" is true. Returning: 0", "");
			return 0;
		}
		if (prime > p_val) {
			return prime;
		}
	}
}

uint32_t Math::rand() {
	return global_rng.rand();
}

void Math::seed(uint64_t p_seed) {
	global_rng.seed(p_seed);
}

void Math::randomize() {
	global_rng.randomize();
}

double Math::randfn(double p_mean, double p_deviation) {
	return global_rng.randfn(p_mean, p_deviation);
}

double Math::random(double p_from, double p_to) {
	return global_rng.random(p_from, p_to);
}

float Math::random(float p_from, float p_to) {
	return global_rng.random(p_from, p_to);
}

int32_t Math::random(int32_t p_from, int32_t p_to) {
	return global_rng.random(p_from, p_to);
}

uint32_t Math::rand_from_seed(uint64_t *p_seed) {
	RandomPCG rng(*p_seed, RandomPCG::DEFAULT_INC);
	const uint32_t r = rng.rand();
	*p_seed = rng.get_seed();
	return r;
}
