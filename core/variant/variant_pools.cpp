#include "core/variant/variant_pools.h"

#include "core/templates/paged_allocator.h"

namespace VariantPools {

// Function-local statics: a Variant built during another file's static
// initialisation still finds its pool ready, and the pool outlives it.
static PagedAllocator<BucketSmall, true> &_small_pool() {
	static PagedAllocator<BucketSmall, true> pool(4096);
	return pool;
}

static PagedAllocator<BucketMedium, true> &_medium_pool() {
	static PagedAllocator<BucketMedium, true> pool(4096);
	return pool;
}

static PagedAllocator<BucketLarge, true> &_large_pool() {
	static PagedAllocator<BucketLarge, true> pool(4096);
	return pool;
}

// Set the pools up before the main routine runs.
[[maybe_unused]] static const bool pools_ready = (_small_pool(), _medium_pool(), _large_pool(), true);

BucketSmall *alloc_small() {
	return _small_pool().alloc();
}

void free_small(BucketSmall *p_cell) {
	_small_pool().free(p_cell);
}

BucketMedium *alloc_medium() {
	return _medium_pool().alloc();
}

void free_medium(BucketMedium *p_cell) {
	_medium_pool().free(p_cell);
}

BucketLarge *alloc_large() {
	return _large_pool().alloc();
}

void free_large(BucketLarge *p_cell) {
	_large_pool().free(p_cell);
}

uint32_t get_small_used_count() {
	return _small_pool().get_used_count();
}

uint32_t get_medium_used_count() {
	return _medium_pool().get_used_count();
}

uint32_t get_large_used_count() {
	return _large_pool().get_used_count();
}

} // namespace VariantPools
