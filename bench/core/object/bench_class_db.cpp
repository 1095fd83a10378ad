#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

class BenchCreated : public Object {
	ZVCLASS(BenchCreated, Object);

public:
	int64_t value = 0;

	virtual int64_t step(int64_t p_by) {
		value += p_by;
		return value;
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("step", "by"), &BenchCreated::step);
		ClassDB::bind_method(D_METHOD("noise_a"), &BenchCreated::noise);
		ClassDB::bind_method(D_METHOD("noise_b"), &BenchCreated::noise);
		ClassDB::bind_method(D_METHOD("noise_c"), &BenchCreated::noise);
	}

public:
	int64_t noise() const { return value; }
};

// The same work as an engine object, with the standard library's allocation.
struct PlainCreated {
	int64_t value = 0;
	virtual ~PlainCreated() = default;
	virtual int64_t step(int64_t p_by) {
		value += p_by;
		return value;
	}
};

void setup_once() {
	static bool done = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_types();
		ClassDB::register_class<BenchCreated>();
		return true;
	}();
	(void)done;
}

constexpr int BATCH = 64;

void BM_ClassDB_InstantiateByName(benchmark::State &state) {
	setup_once();
	const StringName name = "BenchCreated";
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			Object *object = ClassDB::instantiate(name);
			benchmark::DoNotOptimize(object);
			memdelete(object);
		}
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_ClassDB_InstantiateByName);

void BM_Memnew_SameClass(benchmark::State &state) {
	setup_once();
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			BenchCreated *object = memnew(BenchCreated);
			benchmark::DoNotOptimize(object);
			memdelete(object);
		}
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_Memnew_SameClass);

// Creation by name with the standard library: a map of names to factories.
void BM_StdMap_FactoryByName(benchmark::State &state) {
	std::unordered_map<std::string, std::function<std::unique_ptr<PlainCreated>()>> factories;
	factories["BenchCreated"] = [] { return std::make_unique<PlainCreated>(); };
	const std::string name = "BenchCreated";
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			std::unique_ptr<PlainCreated> object = factories.find(name)->second();
			benchmark::DoNotOptimize(object.get());
		}
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_StdMap_FactoryByName);

void BM_ClassDB_GetMethodByName(benchmark::State &state) {
	setup_once();
	const StringName class_name = "BenchCreated";
	const StringName method = "step";
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			benchmark::DoNotOptimize(ClassDB::get_method(class_name, method));
		}
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_ClassDB_GetMethodByName);

void BM_StdMap_MethodByName(benchmark::State &state) {
	std::unordered_map<std::string, int64_t (PlainCreated::*)(int64_t)> methods;
	methods["step"] = &PlainCreated::step;
	methods["noise_a"] = nullptr;
	methods["noise_b"] = nullptr;
	methods["noise_c"] = nullptr;
	const std::string method = "step";
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			benchmark::DoNotOptimize(methods.find(method)->second);
		}
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_StdMap_MethodByName);

void BM_ClassDB_BoundCall(benchmark::State &state) {
	setup_once();
	BenchCreated *object = memnew(BenchCreated);
	MethodBind *bind = ClassDB::get_method("BenchCreated", "step");
	const Variant by(int64_t(1));
	const Variant *args[] = { &by };
	Callable::CallError error;
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			benchmark::DoNotOptimize(bind->call(object, args, 1, error));
		}
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
	memdelete(object);
}
BENCHMARK(BM_ClassDB_BoundCall);

void BM_DirectVirtualCall(benchmark::State &state) {
	std::unique_ptr<PlainCreated> object = std::make_unique<PlainCreated>();
	PlainCreated *target = object.get();
	benchmark::DoNotOptimize(target);
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			benchmark::DoNotOptimize(target->step(1));
		}
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_DirectVirtualCall);

} // namespace
