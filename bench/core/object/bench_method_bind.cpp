#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/method_bind_common.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

class BenchTarget : public Object {
	ZVCLASS(BenchTarget, Object);

public:
	int64_t total = 0;
	int64_t add(int64_t p_a, int64_t p_b) {
		total += p_a + p_b;
		return total;
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("add", "a", "b"), &BenchTarget::add);
	}
};

// One bound object for the whole run; released with the class records at exit
// so the interned names are returned before the name pool checks for leaks.
struct TargetHolder {
	BenchTarget *object = nullptr;
	TargetHolder() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_types();
		object = memnew(BenchTarget);
	}
	~TargetHolder() {
		memdelete(object);
		ClassDB::cleanup();
	}
};

BenchTarget *target() {
	static TargetHolder holder;
	return holder.object;
}

constexpr int CALL_BATCH = 256;

void BM_MethodBind_Call(benchmark::State &state) {
	BenchTarget *object = target();
	MethodBind *bind = ClassDB::get_method("BenchTarget", "add");
	const Variant a(int64_t(1));
	const Variant b(int64_t(2));
	const Variant *args[] = { &a, &b };
	Callable::CallError error;
	for (auto _ : state) {
		for (int i = 0; i < CALL_BATCH; i++) {
			benchmark::DoNotOptimize(bind->call(object, args, 2, error));
		}
	}
	state.SetItemsProcessed(state.iterations() * CALL_BATCH);
}
BENCHMARK(BM_MethodBind_Call);

void BM_MethodBind_Ptrcall(benchmark::State &state) {
	BenchTarget *object = target();
	MethodBind *bind = ClassDB::get_method("BenchTarget", "add");
	const int64_t a = 1;
	const int64_t b = 2;
	const void *args[] = { &a, &b };
	int64_t result = 0;
	for (auto _ : state) {
		for (int i = 0; i < CALL_BATCH; i++) {
			bind->ptrcall(object, args, &result);
			benchmark::DoNotOptimize(result);
		}
	}
	state.SetItemsProcessed(state.iterations() * CALL_BATCH);
}
BENCHMARK(BM_MethodBind_Ptrcall);

// The same dynamic call through the standard library: type-erased arguments
// checked and unpacked by std::any, the member reached through std::function.
void BM_StdFunction_AnyArgs(benchmark::State &state) {
	BenchTarget *object = target();
	const std::function<std::any(const std::vector<std::any> &)> call = [object](const std::vector<std::any> &p_args) -> std::any {
		return object->add(std::any_cast<int64_t>(p_args[0]), std::any_cast<int64_t>(p_args[1]));
	};
	const std::vector<std::any> args = { std::any(int64_t(1)), std::any(int64_t(2)) };
	for (auto _ : state) {
		for (int i = 0; i < CALL_BATCH; i++) {
			benchmark::DoNotOptimize(call(args));
		}
	}
	state.SetItemsProcessed(state.iterations() * CALL_BATCH);
}
BENCHMARK(BM_StdFunction_AnyArgs);

void BM_Object_CallpByName(benchmark::State &state) {
	BenchTarget *object = target();
	const StringName method("add");
	const Variant a(int64_t(1));
	const Variant b(int64_t(2));
	const Variant *args[] = { &a, &b };
	Callable::CallError error;
	for (auto _ : state) {
		for (int i = 0; i < CALL_BATCH; i++) {
			benchmark::DoNotOptimize(object->callp(method, args, 2, error));
		}
	}
	state.SetItemsProcessed(state.iterations() * CALL_BATCH);
}
BENCHMARK(BM_Object_CallpByName);

void BM_StdMap_CallByName(benchmark::State &state) {
	BenchTarget *object = target();
	std::unordered_map<std::string, std::function<std::any(const std::vector<std::any> &)>> methods;
	methods["add"] = [object](const std::vector<std::any> &p_args) -> std::any {
		return object->add(std::any_cast<int64_t>(p_args[0]), std::any_cast<int64_t>(p_args[1]));
	};
	const std::string name = "add";
	const std::vector<std::any> args = { std::any(int64_t(1)), std::any(int64_t(2)) };
	for (auto _ : state) {
		for (int i = 0; i < CALL_BATCH; i++) {
			benchmark::DoNotOptimize(methods.find(name)->second(args));
		}
	}
	state.SetItemsProcessed(state.iterations() * CALL_BATCH);
}
BENCHMARK(BM_StdMap_CallByName);

} // namespace
