#include "core/variant/variant.h"

#include "core/error/error_macros.h"

// Destroys a plain value of one type in place; only the types whose plain
// value owns something have one.
static Variant::PtrDestructor ptr_destructor_table[Variant::VARIANT_MAX] = {};

template <typename T>
static void destroy_in_place(void *p_base) {
	static_cast<T *>(p_base)->~T();
}

template <typename T>
static void register_ptr_destructor(Variant::Type p_type) {
	ptr_destructor_table[p_type] = &destroy_in_place<T>;
}

void Variant::register_ptr_destructors() {
	register_ptr_destructor<String>(STRING);
	// Releases the name only while the name table exists; the destructor
	// skips empty names itself.
	register_ptr_destructor<StringName>(STRING_NAME);
	register_ptr_destructor<NodePath>(NODE_PATH);
	register_ptr_destructor<Callable>(CALLABLE);
	register_ptr_destructor<Signal>(SIGNAL);
	register_ptr_destructor<Dictionary>(DICTIONARY);
	register_ptr_destructor<Array>(ARRAY);
	register_ptr_destructor<PackedByteArray>(PACKED_BYTE_ARRAY);
	register_ptr_destructor<PackedInt32Array>(PACKED_INT32_ARRAY);
	register_ptr_destructor<PackedInt64Array>(PACKED_INT64_ARRAY);
	register_ptr_destructor<PackedFloat32Array>(PACKED_FLOAT32_ARRAY);
	register_ptr_destructor<PackedFloat64Array>(PACKED_FLOAT64_ARRAY);
	register_ptr_destructor<PackedStringArray>(PACKED_STRING_ARRAY);
	register_ptr_destructor<PackedVector2Array>(PACKED_VECTOR2_ARRAY);
	register_ptr_destructor<PackedVector3Array>(PACKED_VECTOR3_ARRAY);
	register_ptr_destructor<PackedColorArray>(PACKED_COLOR_ARRAY);
	register_ptr_destructor<PackedVector4Array>(PACKED_VECTOR4_ARRAY);
}

void Variant::unregister_ptr_destructors() {
	// The table stays as it is until exit.
}

void Variant::register_destructor_table() {
	register_ptr_destructors();
}

void Variant::unregister_destructor_table() {
	unregister_ptr_destructors();
}

Variant::PtrDestructor Variant::get_ptr_destructor(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return ptr_destructor_table[p_type];
}

bool Variant::has_destructor(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return ptr_destructor_table[p_type] != nullptr;
}
