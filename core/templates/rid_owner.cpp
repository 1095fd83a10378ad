#include "core/templates/rid_owner.h"

// Both start as zero bytes (constant initialisation), so the first file's
// start-up code to run finds the guard clear whatever the link order.
constinit std::atomic<uint64_t> RID_AllocBase::id_counter{ 0 };
static constinit bool id_counter_initialized = false;

RIDAllocBaseStartup::RIDAllocBaseStartup() {
	if (id_counter_initialized) {
		return;
	}
	id_counter_initialized = true;
	RID_AllocBase::id_counter.store(1, std::memory_order_relaxed);
}
