#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// 64 names of the length class, method and property names usually have.
constexpr int NAME_COUNT = 64;

std::vector<std::string> make_texts() {
	std::vector<std::string> texts;
	for (int i = 0; i < NAME_COUNT; i++) {
		texts.push_back("property_name_" + std::to_string(i * 7919));
	}
	return texts;
}

// The table is set up once for the whole run and every name interned and
// held here, so the benchmarks below measure lookups of existing names.
struct NameFixture {
	std::vector<String> texts;
	std::vector<StringName> names;

	NameFixture() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		for (const std::string &t : make_texts()) {
			texts.push_back(String(t.c_str()));
			names.push_back(StringName(texts.back()));
		}
	}
};

const NameFixture &names() {
	static const NameFixture fixture;
	return fixture;
}

// The same texts interned the obvious standard-library way: a set of
// strings under one mutex, handing out pointers to its elements.
struct StdInterner {
	std::mutex mutex;
	std::unordered_set<std::u32string> set;
	std::vector<std::u32string> texts;

	const std::u32string *intern(const std::u32string &p_text) {
		std::lock_guard<std::mutex> lock(mutex);
		return &*set.insert(p_text).first;
	}

	StdInterner() {
		for (const std::string &t : make_texts()) {
			texts.emplace_back(t.begin(), t.end());
			intern(texts.back());
		}
	}
};

StdInterner &std_interner() {
	static StdInterner interner;
	return interner;
}

// Interning a String whose name already exists: hash, table lock, chain walk.
void BM_StringName_InternExisting(benchmark::State &p_state) {
	const NameFixture &f = names();
	int i = p_state.thread_index() * 7;
	for (auto _ : p_state) {
		StringName name(f.texts[i % NAME_COUNT]);
		benchmark::DoNotOptimize(name._get_data());
		i++;
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_StringName_InternExisting)->Threads(1)->Threads(8)->UseRealTime();

void BM_StdSet_InternExisting(benchmark::State &p_state) {
	StdInterner &s = std_interner();
	int i = p_state.thread_index() * 7;
	for (auto _ : p_state) {
		const std::u32string *name = s.intern(s.texts[i % NAME_COUNT]);
		benchmark::DoNotOptimize(name);
		i++;
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_StdSet_InternExisting)->Threads(1)->Threads(8)->UseRealTime();

// Making a name from an existing name: one atomic increment and, at the end
// of the scope, one decrement; no lock.
void BM_StringName_CopyExisting(benchmark::State &p_state) {
	const NameFixture &f = names();
	int i = p_state.thread_index() * 7;
	for (auto _ : p_state) {
		StringName copy(f.names[i % NAME_COUNT]);
		benchmark::DoNotOptimize(copy._get_data());
		i++;
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_StringName_CopyExisting)->Threads(1)->Threads(8)->UseRealTime();

// Comparing two names (pointer identity) against comparing the texts.
void BM_StringName_Compare(benchmark::State &p_state) {
	const NameFixture &f = names();
	int i = p_state.thread_index() * 7;
	int equal = 0;
	for (auto _ : p_state) {
		equal += f.names[i % NAME_COUNT] == f.names[(i * 3) % NAME_COUNT];
		i++;
	}
	benchmark::DoNotOptimize(equal);
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_StringName_Compare)->Threads(1)->Threads(8)->UseRealTime();

void BM_StdString_Compare(benchmark::State &p_state) {
	const StdInterner &s = std_interner();
	// Copies, so equal texts are not the same object.
	const std::vector<std::u32string> other = s.texts;
	int i = p_state.thread_index() * 7;
	int equal = 0;
	for (auto _ : p_state) {
		equal += s.texts[i % NAME_COUNT] == other[(i * 3) % NAME_COUNT];
		i++;
	}
	benchmark::DoNotOptimize(equal);
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_StdString_Compare)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
