#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

void ensure_operators() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_operator_table();
		return true;
	}();
	(void)ready;
}

constexpr int BATCH = 1024;

// What a script virtual machine does once it knows the operand types: look
// the evaluator up once, then call it per execution.
void BM_VariantOp_ValidatedAddInt(benchmark::State &state) {
	ensure_operators();
	const Variant::ValidatedOperatorEvaluator add = Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::INT, Variant::INT);
	Variant a = int64_t(3);
	Variant b = int64_t(4);
	Variant result = int64_t(0);
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			add(&a, &b, &result);
			benchmark::DoNotOptimize(result);
		}
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_VariantOp_ValidatedAddInt);

void BM_VariantOp_EvaluateAddInt(benchmark::State &state) {
	ensure_operators();
	Variant a = int64_t(3);
	Variant b = int64_t(4);
	Variant result;
	bool valid = false;
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			Variant::evaluate(Variant::OP_ADD, a, b, result, valid);
			benchmark::DoNotOptimize(result);
		}
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_VariantOp_EvaluateAddInt);

void BM_Direct_AddInt(benchmark::State &state) {
	int64_t a = 3;
	int64_t b = 4;
	int64_t result = 0;
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			benchmark::DoNotOptimize(a);
			result = a + b;
			benchmark::DoNotOptimize(result);
		}
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_Direct_AddInt);

void BM_VariantOp_ValidatedMultiplyVector3(benchmark::State &state) {
	ensure_operators();
	const Variant::ValidatedOperatorEvaluator multiply = Variant::get_validated_operator_evaluator(Variant::OP_MULTIPLY, Variant::VECTOR3, Variant::FLOAT);
	Variant a = Vector3(1, 2, 3);
	Variant b = 0.5;
	Variant result = Vector3();
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			multiply(&a, &b, &result);
			benchmark::DoNotOptimize(result);
		}
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_VariantOp_ValidatedMultiplyVector3);

void BM_Direct_MultiplyVector3(benchmark::State &state) {
	Vector3 a(1, 2, 3);
	double b = 0.5;
	Vector3 result;
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			benchmark::DoNotOptimize(a);
			result = a * float(b);
			benchmark::DoNotOptimize(result);
		}
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_Direct_MultiplyVector3);

} // namespace
