#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

void ensure_names() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		return true;
	}();
	(void)ready;
}

constexpr int BATCH = 1024;

// Creation registers the object in the database and deletion removes it:
// one slot taken and given back per object.
void BM_ObjectDB_CreateDelete(benchmark::State &state) {
	ensure_names();
	std::vector<Object *> objects(BATCH);
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			objects[i] = memnew(Object);
		}
		for (int i = 0; i < BATCH; i++) {
			memdelete(objects[i]);
		}
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_ObjectDB_CreateDelete);

// The same lifetime for a plain heap object with a virtual destructor.
struct PlainObject {
	virtual ~PlainObject() {}
	int64_t payload = 0;
};

void BM_Plain_NewDelete(benchmark::State &state) {
	std::vector<PlainObject *> objects(BATCH);
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			objects[i] = new PlainObject();
			benchmark::DoNotOptimize(objects[i]);
		}
		for (int i = 0; i < BATCH; i++) {
			delete objects[i];
		}
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_Plain_NewDelete);

// Resolving an id back to a live object, the path every callable and
// signal takes; beside dereferencing a weak_ptr.
void BM_ObjectDB_GetInstance(benchmark::State &state) {
	ensure_names();
	std::vector<Object *> objects(BATCH);
	std::vector<ObjectID> ids(BATCH);
	for (int i = 0; i < BATCH; i++) {
		objects[i] = memnew(Object);
		ids[i] = objects[i]->get_instance_id();
	}
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			benchmark::DoNotOptimize(ObjectDB::get_instance(ids[i]));
		}
	}
	for (int i = 0; i < BATCH; i++) {
		memdelete(objects[i]);
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_ObjectDB_GetInstance);

void BM_WeakPtr_Lock(benchmark::State &state) {
	std::vector<std::shared_ptr<PlainObject>> owners(BATCH);
	std::vector<std::weak_ptr<PlainObject>> weak(BATCH);
	for (int i = 0; i < BATCH; i++) {
		owners[i] = std::make_shared<PlainObject>();
		weak[i] = owners[i];
	}
	for (auto _ : state) {
		for (int i = 0; i < BATCH; i++) {
			benchmark::DoNotOptimize(weak[i].lock());
		}
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_WeakPtr_Lock);

} // namespace
