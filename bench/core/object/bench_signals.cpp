#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

class BenchSignalSource : public Object {
	ZVCLASS(BenchSignalSource, Object);

protected:
	static void _bind_methods() {
		ADD_SIGNAL(MethodInfo("fired", PropertyInfo(Variant::INT, "value")));
	}
};

class BenchSignalSink : public Object {
	ZVCLASS(BenchSignalSink, Object);

public:
	int64_t total = 0;
	void on_fired(int64_t p_value) { total += p_value; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("on_fired", "value"), &BenchSignalSink::on_fired);
	}
};

// The class records live for the whole run and are released at exit, so the
// interned names are returned before the name pool checks for leaks.
struct SignalBenchSetup {
	bool made_main_thread = false;
	SignalBenchSetup() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_types();
		// Class records (and their signals) are filled on the main thread.
		if (!Thread::is_main_thread()) {
			Thread::make_main_thread();
			made_main_thread = true;
		}
	}
	~SignalBenchSetup() {
		ClassDB::cleanup();
		if (made_main_thread) {
			Thread::release_main_thread();
		}
	}
};

void ensure_setup() {
	static SignalBenchSetup setup;
}

// One emission with one integer argument to N connected handlers.
void BM_Signal_Emit(benchmark::State &p_state) {
	ensure_setup();
	const int count = int(p_state.range(0));
	BenchSignalSource *source = memnew(BenchSignalSource);
	std::vector<BenchSignalSink *> sinks;
	const StringName signal("fired");
	for (int i = 0; i < count; i++) {
		BenchSignalSink *sink = memnew(BenchSignalSink);
		(void)source->connect(signal, Callable(sink, StringName("on_fired")));
		sinks.push_back(sink);
	}
	const Variant value(int64_t(1));
	const Variant *args[1] = { &value };
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(source->emit_signalp(signal, args, 1));
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * count);
	memdelete(source);
	for (BenchSignalSink *sink : sinks) {
		memdelete(sink);
	}
}
BENCHMARK(BM_Signal_Emit)->Arg(1)->Arg(10)->Arg(100);

// The same fan-out with the standard library: a vector of std::function.
void BM_StdFunctionVector_Emit(benchmark::State &p_state) {
	const int count = int(p_state.range(0));
	std::vector<int64_t> totals(size_t(count), 0);
	std::vector<std::function<void(int64_t)>> handlers;
	for (int i = 0; i < count; i++) {
		int64_t *total = &totals[size_t(i)];
		handlers.emplace_back([total](int64_t p_value) { *total += p_value; });
	}
	int64_t value = 1;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(value);
		for (const std::function<void(int64_t)> &handler : handlers) {
			handler(value);
		}
		benchmark::ClobberMemory();
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * count);
}
BENCHMARK(BM_StdFunctionVector_Emit)->Arg(1)->Arg(10)->Arg(100);

} // namespace
