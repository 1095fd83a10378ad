#pragma once

// Fixed-size cells for the math values too large for a Variant's 16 bytes.
// Each pool is a thread-safe paged allocator with pages of 4096 cells; taking
// a cell never fails and returned cells are reused first. A cell is raw
// memory: the Variant copies the value's bytes in and returns the cell
// without running a destructor.

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"

namespace VariantPools {

union BucketSmall { // One Transform2D or one AABB.
	BucketSmall() {}
	~BucketSmall() {}
	Transform2D _transform2d;
	::AABB _aabb;
};

union BucketMedium { // One Basis or one Transform3D.
	BucketMedium() {}
	~BucketMedium() {}
	Basis _basis;
	Transform3D _transform3d;
};

union BucketLarge { // One Projection.
	BucketLarge() {}
	~BucketLarge() {}
	Projection _projection;
};

// Each takes or returns a cell under its pool's spin lock.
BucketSmall *alloc_small();
void free_small(BucketSmall *p_cell);
BucketMedium *alloc_medium();
void free_medium(BucketMedium *p_cell);
BucketLarge *alloc_large();
void free_large(BucketLarge *p_cell);

// Cells handed out and not yet returned.
uint32_t get_small_used_count();
uint32_t get_medium_used_count();
uint32_t get_large_used_count();

} // namespace VariantPools
