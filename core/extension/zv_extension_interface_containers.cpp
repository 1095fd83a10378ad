// Interface functions that give a library pointers straight into packed
// arrays, arrays and dictionaries, and that make arrays and dictionaries
// typed. Out-of-range indexes give null without a report; a writable pointer
// stays valid until the container is resized, reassigned or destroyed.

#include "core/extension/zv_extension_interface.h"
#include "core/math/color.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

// Writable element: a shared storage block is copied first, so the write
// never reaches another array that shared it.
template <typename T>
static T *_packed_index(void *p_self, ZVExtensionInt p_index) {
	Vector<T> *self = static_cast<Vector<T> *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return self->ptrw() + p_index;
}

// Read-only element: never copies.
template <typename T>
static const T *_packed_index_const(const void *p_self, ZVExtensionInt p_index) {
	const Vector<T> *self = static_cast<const Vector<T> *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return self->ptr() + p_index;
}

static uint8_t *zvextension_packed_byte_array_operator_index(ZVExtensionTypePtr p_self, ZVExtensionInt p_index) {
	return _packed_index<uint8_t>(p_self, p_index);
}

static const uint8_t *zvextension_packed_byte_array_operator_index_const(ZVExtensionConstTypePtr p_self, ZVExtensionInt p_index) {
	return _packed_index_const<uint8_t>(p_self, p_index);
}

static ZVExtensionTypePtr zvextension_packed_color_array_operator_index(ZVExtensionTypePtr p_self, ZVExtensionInt p_index) {
	return _packed_index<Color>(p_self, p_index);
}

static ZVExtensionTypePtr zvextension_packed_color_array_operator_index_const(ZVExtensionConstTypePtr p_self, ZVExtensionInt p_index) {
	return const_cast<Color *>(_packed_index_const<Color>(p_self, p_index));
}

static float *zvextension_packed_float32_array_operator_index(ZVExtensionTypePtr p_self, ZVExtensionInt p_index) {
	return _packed_index<float>(p_self, p_index);
}

static const float *zvextension_packed_float32_array_operator_index_const(ZVExtensionConstTypePtr p_self, ZVExtensionInt p_index) {
	return _packed_index_const<float>(p_self, p_index);
}

static double *zvextension_packed_float64_array_operator_index(ZVExtensionTypePtr p_self, ZVExtensionInt p_index) {
	return _packed_index<double>(p_self, p_index);
}

static const double *zvextension_packed_float64_array_operator_index_const(ZVExtensionConstTypePtr p_self, ZVExtensionInt p_index) {
	return _packed_index_const<double>(p_self, p_index);
}

static int32_t *zvextension_packed_int32_array_operator_index(ZVExtensionTypePtr p_self, ZVExtensionInt p_index) {
	return _packed_index<int32_t>(p_self, p_index);
}

static const int32_t *zvextension_packed_int32_array_operator_index_const(ZVExtensionConstTypePtr p_self, ZVExtensionInt p_index) {
	return _packed_index_const<int32_t>(p_self, p_index);
}

static int64_t *zvextension_packed_int64_array_operator_index(ZVExtensionTypePtr p_self, ZVExtensionInt p_index) {
	return _packed_index<int64_t>(p_self, p_index);
}

static const int64_t *zvextension_packed_int64_array_operator_index_const(ZVExtensionConstTypePtr p_self, ZVExtensionInt p_index) {
	return _packed_index_const<int64_t>(p_self, p_index);
}

static ZVExtensionStringPtr zvextension_packed_string_array_operator_index(ZVExtensionTypePtr p_self, ZVExtensionInt p_index) {
	return _packed_index<String>(p_self, p_index);
}

static ZVExtensionStringPtr zvextension_packed_string_array_operator_index_const(ZVExtensionConstTypePtr p_self, ZVExtensionInt p_index) {
	return const_cast<String *>(_packed_index_const<String>(p_self, p_index));
}

static ZVExtensionTypePtr zvextension_packed_vector2_array_operator_index(ZVExtensionTypePtr p_self, ZVExtensionInt p_index) {
	return _packed_index<Vector2>(p_self, p_index);
}

static ZVExtensionTypePtr zvextension_packed_vector2_array_operator_index_const(ZVExtensionConstTypePtr p_self, ZVExtensionInt p_index) {
	return const_cast<Vector2 *>(_packed_index_const<Vector2>(p_self, p_index));
}

static ZVExtensionTypePtr zvextension_packed_vector3_array_operator_index(ZVExtensionTypePtr p_self, ZVExtensionInt p_index) {
	return _packed_index<Vector3>(p_self, p_index);
}

static ZVExtensionTypePtr zvextension_packed_vector3_array_operator_index_const(ZVExtensionConstTypePtr p_self, ZVExtensionInt p_index) {
	return const_cast<Vector3 *>(_packed_index_const<Vector3>(p_self, p_index));
}

static ZVExtensionTypePtr zvextension_packed_vector4_array_operator_index(ZVExtensionTypePtr p_self, ZVExtensionInt p_index) {
	return _packed_index<Vector4>(p_self, p_index);
}

static ZVExtensionTypePtr zvextension_packed_vector4_array_operator_index_const(ZVExtensionConstTypePtr p_self, ZVExtensionInt p_index) {
	return const_cast<Vector4 *>(_packed_index_const<Vector4>(p_self, p_index));
}

static ZVExtensionVariantPtr zvextension_array_operator_index(ZVExtensionTypePtr p_self, ZVExtensionInt p_index) {
	Array *self = static_cast<Array *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return &self->operator[](int(p_index));
}

static ZVExtensionVariantPtr zvextension_array_operator_index_const(ZVExtensionConstTypePtr p_self, ZVExtensionInt p_index) {
	const Array *self = static_cast<const Array *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return const_cast<Variant *>(&self->operator[](int(p_index)));
}

static void zvextension_array_ref(ZVExtensionTypePtr p_self, ZVExtensionConstTypePtr p_from) {
	*static_cast<Array *>(p_self) = *static_cast<const Array *>(p_from);
}

static void zvextension_array_set_typed(ZVExtensionTypePtr p_self, ZVExtensionVariantType p_type, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstVariantPtr p_script) {
	const StringName class_name = *static_cast<const StringName *>(p_class_name);
	static_cast<Array *>(p_self)->set_typed(uint32_t(p_type), class_name, *static_cast<const Variant *>(p_script));
}

static ZVExtensionVariantPtr zvextension_dictionary_operator_index(ZVExtensionTypePtr p_self, ZVExtensionConstVariantPtr p_key) {
	return &static_cast<Dictionary *>(p_self)->operator[](*static_cast<const Variant *>(p_key));
}

static ZVExtensionVariantPtr zvextension_dictionary_operator_index_const(ZVExtensionConstTypePtr p_self, ZVExtensionConstVariantPtr p_key) {
	return const_cast<Variant *>(&static_cast<const Dictionary *>(p_self)->operator[](*static_cast<const Variant *>(p_key)));
}

static void zvextension_dictionary_set_typed(ZVExtensionTypePtr p_self, ZVExtensionVariantType p_key_type, ZVExtensionConstStringNamePtr p_key_class_name, ZVExtensionConstVariantPtr p_key_script, ZVExtensionVariantType p_value_type, ZVExtensionConstStringNamePtr p_value_class_name, ZVExtensionConstVariantPtr p_value_script) {
	const StringName key_class_name = *static_cast<const StringName *>(p_key_class_name);
	const StringName value_class_name = *static_cast<const StringName *>(p_value_class_name);
	static_cast<Dictionary *>(p_self)->set_typed(uint32_t(p_key_type), key_class_name, *static_cast<const Variant *>(p_key_script), uint32_t(p_value_type), value_class_name, *static_cast<const Variant *>(p_value_script));
}

void zvextension_setup_interface_containers() {
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_byte_array_operator_index);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_byte_array_operator_index_const);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_color_array_operator_index);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_color_array_operator_index_const);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_float32_array_operator_index);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_float32_array_operator_index_const);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_float64_array_operator_index);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_float64_array_operator_index_const);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_int32_array_operator_index);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_int32_array_operator_index_const);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_int64_array_operator_index);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_int64_array_operator_index_const);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_string_array_operator_index);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_string_array_operator_index_const);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_vector2_array_operator_index);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_vector2_array_operator_index_const);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_vector3_array_operator_index);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_vector3_array_operator_index_const);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_vector4_array_operator_index);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_vector4_array_operator_index_const);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(array_operator_index);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(array_operator_index_const);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(array_ref);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(array_set_typed);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(dictionary_operator_index);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(dictionary_operator_index_const);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(dictionary_set_typed);
}
