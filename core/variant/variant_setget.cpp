// Duplication of values: a copy independent at the top level (shallow) or
// through nested containers (deep).

#include "core/variant/variant.h"

#include "core/error/error_macros.h"
#include "core/io/resource.h"
#include "core/object/object.h"

// The number of resource deep duplication modes: none, internal, all.
static constexpr int RESOURCE_DEEP_DUPLICATE_MAX = Resource::DEEP_DUPLICATE_MAX;

// A new record over the same block: the two stay independent because the
// block is copied on the first write through either.
#define FRESH_PACKED(m_type) Variant(PackedArrayRef<m_type>::get_array(_data.packed_array))

Variant Variant::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0, 0);
}

Variant Variant::duplicate_deep(int p_deep_subresources_mode) const {
	if (unlikely(uint32_t(p_deep_subresources_mode) >= uint32_t(RESOURCE_DEEP_DUPLICATE_MAX))) {
		_err_print_index_error("duplicate_deep", __FILE__, __LINE__, p_deep_subresources_mode, RESOURCE_DEEP_DUPLICATE_MAX, "p_deep_subresources_mode", "RESOURCE_DEEP_DUPLICATE_MAX");
		return Variant();
	}
	return recursive_duplicate(true, p_deep_subresources_mode, 0);
}

Variant Variant::recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const {
	switch (type) {
		case OBJECT: {
			// Inside a container, objects are shared unless a sub-resource
			// mode asks for resources to be copied.
			if (p_deep_subresources_mode == Resource::DEEP_DUPLICATE_NONE && p_recursion_count > 0) {
				return *this;
			}
			// Resources are the one kind of object that duplicates itself.
			Resource *resource = Object::cast_to<Resource>(get_validated_object());
			if (resource == nullptr) {
				return *this;
			}
			const Ref<Resource> copy = resource->duplicate_for_value(p_deep, p_deep_subresources_mode, p_recursion_count);
			return Variant(static_cast<const Object *>(copy.ptr()));
		}
		case DICTIONARY:
			return _as<Dictionary>()->recursive_duplicate(p_deep, p_deep_subresources_mode, p_recursion_count);
		case ARRAY:
			return _as<Array>()->recursive_duplicate(p_deep, p_deep_subresources_mode, p_recursion_count);
		case PACKED_BYTE_ARRAY:
			return FRESH_PACKED(uint8_t);
		case PACKED_INT32_ARRAY:
			return FRESH_PACKED(int32_t);
		case PACKED_INT64_ARRAY:
			return FRESH_PACKED(int64_t);
		case PACKED_FLOAT32_ARRAY:
			return FRESH_PACKED(float);
		case PACKED_FLOAT64_ARRAY:
			return FRESH_PACKED(double);
		case PACKED_STRING_ARRAY:
			return FRESH_PACKED(String);
		case PACKED_VECTOR2_ARRAY:
			return FRESH_PACKED(Vector2);
		case PACKED_VECTOR3_ARRAY:
			return FRESH_PACKED(Vector3);
		case PACKED_COLOR_ARRAY:
			return FRESH_PACKED(Color);
		case PACKED_VECTOR4_ARRAY:
			return FRESH_PACKED(Vector4);
		default:
			return *this;
	}
}
