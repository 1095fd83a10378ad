#include "core/variant/variant.h"

#include "core/error/error_macros.h"
#include "core/io/ip_address.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/face3.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant_pools.h"

#include <cstring>

const bool Variant::needs_clear[Variant::VARIANT_MAX] = {
	false, // NIL
	false, // BOOL
	false, // INT
	false, // FLOAT
	true, // STRING
	false, // VECTOR2
	false, // VECTOR2I
	false, // RECT2
	false, // RECT2I
	false, // VECTOR3
	false, // VECTOR3I
	true, // TRANSFORM2D
	false, // VECTOR4
	false, // VECTOR4I
	false, // PLANE
	false, // QUATERNION
	true, // AABB
	true, // BASIS
	true, // TRANSFORM3D
	true, // PROJECTION
	false, // COLOR
	true, // STRING_NAME
	true, // NODE_PATH
	false, // RID
	true, // OBJECT
	true, // CALLABLE
	true, // SIGNAL
	true, // DICTIONARY
	true, // ARRAY
	true, // PACKED_BYTE_ARRAY
	true, // PACKED_INT32_ARRAY
	true, // PACKED_INT64_ARRAY
	true, // PACKED_FLOAT32_ARRAY
	true, // PACKED_FLOAT64_ARRAY
	true, // PACKED_STRING_ARRAY
	true, // PACKED_VECTOR2_ARRAY
	true, // PACKED_VECTOR3_ARRAY
	true, // PACKED_COLOR_ARRAY
	true, // PACKED_VECTOR4_ARRAY
};

static const char *const type_names[Variant::VARIANT_MAX] = {
	"Nil",
	"bool",
	"int",
	"float",
	"String",
	"Vector2",
	"Vector2i",
	"Rect2",
	"Rect2i",
	"Vector3",
	"Vector3i",
	"Transform2D",
	"Vector4",
	"Vector4i",
	"Plane",
	"Quaternion",
	"AABB",
	"Basis",
	"Transform3D",
	"Projection",
	"Color",
	"StringName",
	"NodePath",
	"RID",
	"Object",
	"Callable",
	"Signal",
	"Dictionary",
	"Array",
	"PackedByteArray",
	"PackedInt32Array",
	"PackedInt64Array",
	"PackedFloat32Array",
	"PackedFloat64Array",
	"PackedStringArray",
	"PackedVector2Array",
	"PackedVector3Array",
	"PackedColorArray",
	"PackedVector4Array",
};

// Object references.

// Drops a reference the value owned; the last one destroys the object
// unless its pre-delete handler refuses.
static void _release_ref_counted(Object *p_object) {
	RefCounted *ref_counted = static_cast<RefCounted *>(p_object);
	if (ref_counted->unreference()) {
		memdelete(p_object);
	}
}

void Variant::ObjectData::assign(const ObjectData &p_from) {
	if (id == p_from.id) {
		return;
	}
	const ObjectID old_id = id;
	Object *old_pointer = pointer;

	id = p_from.id;
	pointer = p_from.pointer;
	if (id.is_ref_counted()) {
		if (!static_cast<RefCounted *>(pointer)->reference()) {
			// Being destroyed elsewhere: store the null object instead.
			id = ObjectID();
			pointer = nullptr;
		}
	}

	if (old_id.is_ref_counted()) {
		_release_ref_counted(old_pointer);
	}
}

void Variant::ObjectData::assign_pointer(Object *p_object) {
	if (pointer == p_object) {
		return;
	}
	const ObjectID old_id = id;
	Object *old_pointer = pointer;

	if (p_object == nullptr) {
		id = ObjectID();
		pointer = nullptr;
	} else {
		id = p_object->get_instance_id();
		pointer = p_object;
		if (p_object->is_ref_counted() && !static_cast<RefCounted *>(p_object)->init_ref()) {
			id = ObjectID();
			pointer = nullptr;
		}
	}

	if (old_id.is_ref_counted()) {
		_release_ref_counted(old_pointer);
	}
}

void Variant::ObjectData::release() {
	if (id.is_ref_counted()) {
		_release_ref_counted(pointer);
	}
	id = ObjectID();
	pointer = nullptr;
}

// Type queries.

String Variant::get_type_name(Variant::Type p_type) {
	if (p_type < 0 || p_type >= VARIANT_MAX) {
		return String();
	}
	return String(type_names[p_type]);
}

Variant::Type Variant::get_type_by_name(const String &p_type_name) {
	// Built once, on first use, and destroyed at exit.
	static const HashMap<String, Type> type_by_name = [] {
		HashMap<String, Type> names;
		for (int i = 0; i < VARIANT_MAX; i++) {
			names.insert(String(type_names[i]), Type(i));
		}
		return names;
	}();
	const Type *found = type_by_name.getptr(p_type_name);
	return found ? *found : VARIANT_MAX;
}

bool Variant::is_type_shared(Variant::Type p_type) {
	switch (p_type) {
		case OBJECT:
		case DICTIONARY:
		case ARRAY:
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY:
			return true;
		default:
			return false;
	}
}

bool Variant::is_shared() const {
	return is_type_shared(type);
}

bool Variant::is_read_only() const {
	switch (type) {
		case DICTIONARY:
			return _as<Dictionary>()->is_read_only();
		case ARRAY:
			return _as<Array>()->is_read_only();
		default:
			return false;
	}
}

bool Variant::is_null() const {
	return !(type == OBJECT && _get_obj().pointer != nullptr);
}

bool Variant::is_ref_counted() const {
	return type == OBJECT && _get_obj().id.is_ref_counted();
}

bool Variant::is_one() const {
	switch (type) {
		case NIL:
			return true;
		case BOOL:
			return _data._bool;
		case INT:
			return _data._int == 1;
		case FLOAT:
			return _data._float == 1.0;
		case VECTOR2: {
			const Vector2 &v = *_as<Vector2>();
			return v.x == 1.0f && v.y == 1.0f;
		}
		case VECTOR2I: {
			const Vector2i &v = *_as<Vector2i>();
			return v.x == 1 && v.y == 1;
		}
		case VECTOR3: {
			const Vector3 &v = *_as<Vector3>();
			return v.x == 1.0f && v.y == 1.0f && v.z == 1.0f;
		}
		case VECTOR3I: {
			const Vector3i &v = *_as<Vector3i>();
			return v.x == 1 && v.y == 1 && v.z == 1;
		}
		case RECT2:
		case VECTOR4:
		case PLANE:
		case COLOR: {
			// Four consecutive floats in each of these types.
			const float *f = _as<float>();
			return f[0] == 1.0f && f[1] == 1.0f && f[2] == 1.0f && f[3] == 1.0f;
		}
		case RECT2I:
		case VECTOR4I: {
			const int32_t *i = _as<int32_t>();
			return i[0] == 1 && i[1] == 1 && i[2] == 1 && i[3] == 1;
		}
		default:
			return !is_zero();
	}
}

Object *Variant::get_object_ptr() const {
	if (type != OBJECT) {
		return nullptr;
	}
	return _get_obj().pointer;
}

Object *Variant::get_validated_object() const {
	if (type != OBJECT || _get_obj().id.is_null()) {
		return nullptr;
	}
	return ObjectDB::get_instance(_get_obj().id);
}

Object *Variant::get_validated_object_with_check(bool &r_previously_freed) const {
	if (type != OBJECT || _get_obj().id.is_null()) {
		r_previously_freed = false;
		return nullptr;
	}
	Object *instance = ObjectDB::get_instance(_get_obj().id);
	r_previously_freed = instance == nullptr && _get_obj().id.is_valid();
	return instance;
}

// Storage.

void Variant::_zero_storage() {
	memset(_data._mem, 0, sizeof(_data._mem));
}

static _FORCE_INLINE_ void _release_packed(Variant::PackedArrayRefBase *p_record) {
	if (p_record && p_record->refcount.unref()) {
		memdelete(p_record);
	}
}

template <typename T>
void Variant::_init_packed(const Vector<T> &p_array) {
	_data.packed_array = PackedArrayRef<T>::create(p_array);
}

// Shares the source's record; a record being destroyed gives an empty one
// of the same kind instead.
template <typename T>
static _FORCE_INLINE_ Variant::PackedArrayRefBase *_share_packed(Variant::PackedArrayRefBase *p_record) {
	if (p_record && p_record->reference()) {
		return p_record;
	}
	return Variant::PackedArrayRef<T>::create();
}

static _FORCE_INLINE_ void _assign_packed(Variant::PackedArrayRefBase *&r_dst, Variant::PackedArrayRefBase *p_src) {
	if (r_dst == p_src) {
		return;
	}
	if (p_src == nullptr || !p_src->reference()) {
		return; // The old record stays.
	}
	Variant::PackedArrayRefBase *old = r_dst;
	r_dst = p_src;
	_release_packed(old);
}

// The plain inline types: their bytes are the value, copied and assigned
// alike. False for every type that owns or shares storage.
bool Variant::_copy_plain(const Variant &p_variant) {
	switch (p_variant.type) {
		case NIL:
			return true;
		case BOOL:
			_data._bool = p_variant._data._bool;
			return true;
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
		case RID:
			memcpy(_data._mem, p_variant._data._mem, 8);
			return true;
		case VECTOR3:
		case VECTOR3I:
			memcpy(_data._mem, p_variant._data._mem, 12);
			return true;
		case RECT2:
		case RECT2I:
		case VECTOR4:
		case VECTOR4I:
		case PLANE:
		case QUATERNION:
		case COLOR:
			memcpy(_data._mem, p_variant._data._mem, 16);
			return true;
		default:
			return false;
	}
}

void Variant::_copy_from(const Variant &p_variant) {
	type = p_variant.type;
	if (_copy_plain(p_variant)) {
		return;
	}
	switch (p_variant.type) {
		case STRING:
			memnew_placement(_as<String>(), String(*p_variant._as<String>()));
			break;
		case TRANSFORM2D:
			if (p_variant._data._transform2d) {
				VariantPools::BucketSmall *cell = VariantPools::alloc_small();
				memcpy(static_cast<void *>(&cell->_transform2d), p_variant._data._transform2d, sizeof(Transform2D));
				_data._transform2d = &cell->_transform2d;
			}
			break;
		case AABB:
			if (p_variant._data._aabb) {
				VariantPools::BucketSmall *cell = VariantPools::alloc_small();
				memcpy(static_cast<void *>(&cell->_aabb), p_variant._data._aabb, sizeof(::AABB));
				_data._aabb = &cell->_aabb;
			}
			break;
		case BASIS:
			if (p_variant._data._basis) {
				VariantPools::BucketMedium *cell = VariantPools::alloc_medium();
				memcpy(static_cast<void *>(&cell->_basis), p_variant._data._basis, sizeof(Basis));
				_data._basis = &cell->_basis;
			}
			break;
		case TRANSFORM3D:
			if (p_variant._data._transform3d) {
				VariantPools::BucketMedium *cell = VariantPools::alloc_medium();
				memcpy(static_cast<void *>(&cell->_transform3d), p_variant._data._transform3d, sizeof(Transform3D));
				_data._transform3d = &cell->_transform3d;
			}
			break;
		case PROJECTION:
			if (p_variant._data._projection) {
				VariantPools::BucketLarge *cell = VariantPools::alloc_large();
				memcpy(static_cast<void *>(&cell->_projection), p_variant._data._projection, sizeof(Projection));
				_data._projection = &cell->_projection;
			}
			break;
		case STRING_NAME:
			memnew_placement(_as<StringName>(), StringName(*p_variant._as<StringName>()));
			break;
		case NODE_PATH:
			memnew_placement(_as<NodePath>(), NodePath(*p_variant._as<NodePath>()));
			break;
		case OBJECT:
			memnew_placement(_as<ObjectData>(), ObjectData);
			_get_obj().assign(p_variant._get_obj());
			break;
		case CALLABLE:
			memnew_placement(_as<Callable>(), Callable(*p_variant._as<Callable>()));
			break;
		case SIGNAL:
			memnew_placement(_as<Signal>(), Signal(*p_variant._as<Signal>()));
			break;
		case DICTIONARY:
			memnew_placement(_as<Dictionary>(), Dictionary(*p_variant._as<Dictionary>()));
			break;
		case ARRAY:
			memnew_placement(_as<Array>(), Array(*p_variant._as<Array>()));
			break;
		case PACKED_BYTE_ARRAY:
			_data.packed_array = _share_packed<uint8_t>(p_variant._data.packed_array);
			break;
		case PACKED_INT32_ARRAY:
			_data.packed_array = _share_packed<int32_t>(p_variant._data.packed_array);
			break;
		case PACKED_INT64_ARRAY:
			_data.packed_array = _share_packed<int64_t>(p_variant._data.packed_array);
			break;
		case PACKED_FLOAT32_ARRAY:
			_data.packed_array = _share_packed<float>(p_variant._data.packed_array);
			break;
		case PACKED_FLOAT64_ARRAY:
			_data.packed_array = _share_packed<double>(p_variant._data.packed_array);
			break;
		case PACKED_STRING_ARRAY:
			_data.packed_array = _share_packed<String>(p_variant._data.packed_array);
			break;
		case PACKED_VECTOR2_ARRAY:
			_data.packed_array = _share_packed<Vector2>(p_variant._data.packed_array);
			break;
		case PACKED_VECTOR3_ARRAY:
			_data.packed_array = _share_packed<Vector3>(p_variant._data.packed_array);
			break;
		case PACKED_COLOR_ARRAY:
			_data.packed_array = _share_packed<Color>(p_variant._data.packed_array);
			break;
		case PACKED_VECTOR4_ARRAY:
			_data.packed_array = _share_packed<Vector4>(p_variant._data.packed_array);
			break;
		default:
			break;
	}
}

void Variant::reference(const Variant &p_variant) {
	if (type == OBJECT && p_variant.type == OBJECT) {
		_get_obj().assign(p_variant._get_obj());
		return;
	}

	// The old storage is set aside and released only after the source has
	// been copied, so the source may live inside what this value keeps alive
	// (an element of an array only this value holds).
	Variant old;
	old.type = type;
	memcpy(old._data._mem, _data._mem, sizeof(_data._mem));
	type = NIL;
	_zero_storage();

	_copy_from(p_variant);
}

void Variant::_clear_internal() {
	switch (type) {
		case STRING:
			_as<String>()->~String();
			break;
		case TRANSFORM2D:
		case AABB:
			// Both live at the start of a small cell.
			if (_data._transform2d) {
				VariantPools::free_small(reinterpret_cast<VariantPools::BucketSmall *>(_data._transform2d));
				_data._transform2d = nullptr;
			}
			break;
		case BASIS:
		case TRANSFORM3D:
			if (_data._basis) {
				VariantPools::free_medium(reinterpret_cast<VariantPools::BucketMedium *>(_data._basis));
				_data._basis = nullptr;
			}
			break;
		case PROJECTION:
			if (_data._projection) {
				VariantPools::free_large(reinterpret_cast<VariantPools::BucketLarge *>(_data._projection));
				_data._projection = nullptr;
			}
			break;
		case STRING_NAME:
			_as<StringName>()->~StringName();
			break;
		case NODE_PATH:
			_as<NodePath>()->~NodePath();
			break;
		case OBJECT:
			_get_obj().release();
			break;
		case CALLABLE:
			_as<Callable>()->~Callable();
			break;
		case SIGNAL:
			_as<Signal>()->~Signal();
			break;
		case DICTIONARY:
			_as<Dictionary>()->~Dictionary();
			break;
		case ARRAY:
			_as<Array>()->~Array();
			break;
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY:
			// The record's virtual destructor releases the right vector.
			_release_packed(_data.packed_array);
			_data.packed_array = nullptr;
			break;
		default:
			break;
	}
}

void Variant::operator=(const Variant &p_variant) {
	if (unlikely(this == &p_variant)) {
		return;
	}
	if (unlikely(type != p_variant.type)) {
		reference(p_variant);
		return;
	}
	if (_copy_plain(p_variant)) {
		return;
	}

	switch (p_variant.type) {
		case STRING:
			*_as<String>() = *p_variant._as<String>();
			break;
		case TRANSFORM2D:
		case AABB:
		case BASIS:
		case TRANSFORM3D:
		case PROJECTION: {
			void *const *dst = reinterpret_cast<void *const *>(_data._mem);
			void *const *src = reinterpret_cast<void *const *>(p_variant._data._mem);
			if (*dst == nullptr || *src == nullptr) {
				// An empty cell pointer has nothing to overwrite in place.
				reference(p_variant);
				break;
			}
			size_t size = 0;
			switch (type) {
				case TRANSFORM2D:
					size = sizeof(Transform2D);
					break;
				case AABB:
					size = sizeof(::AABB);
					break;
				case BASIS:
					size = sizeof(Basis);
					break;
				case TRANSFORM3D:
					size = sizeof(Transform3D);
					break;
				default:
					size = sizeof(Projection);
					break;
			}
			memcpy(*dst, *src, size);
		} break;
		case STRING_NAME:
			*_as<StringName>() = *p_variant._as<StringName>();
			break;
		case NODE_PATH:
			*_as<NodePath>() = *p_variant._as<NodePath>();
			break;
		case OBJECT:
			_get_obj().assign(p_variant._get_obj());
			break;
		case CALLABLE:
			*_as<Callable>() = *p_variant._as<Callable>();
			break;
		case SIGNAL:
			*_as<Signal>() = *p_variant._as<Signal>();
			break;
		case DICTIONARY:
			*_as<Dictionary>() = *p_variant._as<Dictionary>();
			break;
		case ARRAY:
			*_as<Array>() = *p_variant._as<Array>();
			break;
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY:
			_assign_packed(_data.packed_array, p_variant._data.packed_array);
			break;
		default:
			break;
	}
}

void Variant::operator=(Variant &&p_variant) {
	if (unlikely(this == &p_variant)) {
		return;
	}
	if (unlikely(needs_clear[type])) {
		_clear_internal();
	}
	type = p_variant.type;
	memcpy(_data._mem, p_variant._data._mem, sizeof(_data._mem));
	p_variant.type = NIL;
	p_variant._zero_storage();
}

// Constructors.

Variant::Variant(const Variant &p_variant) {
	_copy_from(p_variant);
}

Variant::Variant(bool p_bool) {
	type = BOOL;
	_data._bool = p_bool;
}

Variant::Variant(int8_t p_int) {
	type = INT;
	_data._int = p_int;
}

Variant::Variant(int16_t p_int) {
	type = INT;
	_data._int = p_int;
}

Variant::Variant(int32_t p_int) {
	type = INT;
	_data._int = p_int;
}

Variant::Variant(int64_t p_int) {
	type = INT;
	_data._int = p_int;
}

Variant::Variant(uint8_t p_int) {
	type = INT;
	_data._int = p_int;
}

Variant::Variant(uint16_t p_int) {
	type = INT;
	_data._int = p_int;
}

Variant::Variant(uint32_t p_int) {
	type = INT;
	_data._int = p_int;
}

Variant::Variant(uint64_t p_int) {
	type = INT;
	_data._int = int64_t(p_int);
}

Variant::Variant(float p_float) {
	type = FLOAT;
	_data._float = p_float;
}

Variant::Variant(double p_double) {
	type = FLOAT;
	_data._float = p_double;
}

Variant::Variant(const ObjectID &p_id) {
	type = INT;
	_data._int = int64_t(uint64_t(p_id));
}

Variant::Variant(const String &p_string) {
	type = STRING;
	memnew_placement(_as<String>(), String(p_string));
}

Variant::Variant(const char *p_string) {
	type = STRING;
	String *string = memnew_placement(_as<String>(), String);
	if (p_string) {
		string->parse_latin1(p_string, int64_t(strlen(p_string)));
	}
}

Variant::Variant(const char32_t *p_string) {
	type = STRING;
	String *string = memnew_placement(_as<String>(), String);
	if (p_string) {
		(void)string->append_utf32(p_string);
	}
}

Variant::Variant(const StringName &p_string) {
	type = STRING_NAME;
	memnew_placement(_as<StringName>(), StringName(p_string));
}

Variant::Variant(const Vector2 &p_vector2) {
	type = VECTOR2;
	memnew_placement(_as<Vector2>(), Vector2(p_vector2));
}

Variant::Variant(const Vector2i &p_vector2i) {
	type = VECTOR2I;
	memnew_placement(_as<Vector2i>(), Vector2i(p_vector2i));
}

Variant::Variant(const Rect2 &p_rect2) {
	type = RECT2;
	memnew_placement(_as<Rect2>(), Rect2(p_rect2));
}

Variant::Variant(const Rect2i &p_rect2i) {
	type = RECT2I;
	memnew_placement(_as<Rect2i>(), Rect2i(p_rect2i));
}

Variant::Variant(const Vector3 &p_vector3) {
	type = VECTOR3;
	memnew_placement(_as<Vector3>(), Vector3(p_vector3));
}

Variant::Variant(const Vector3i &p_vector3i) {
	type = VECTOR3I;
	memnew_placement(_as<Vector3i>(), Vector3i(p_vector3i));
}

Variant::Variant(const Vector4 &p_vector4) {
	type = VECTOR4;
	memnew_placement(_as<Vector4>(), Vector4(p_vector4));
}

Variant::Variant(const Vector4i &p_vector4i) {
	type = VECTOR4I;
	memnew_placement(_as<Vector4i>(), Vector4i(p_vector4i));
}

Variant::Variant(const Plane &p_plane) {
	type = PLANE;
	memnew_placement(_as<Plane>(), Plane(p_plane));
}

Variant::Variant(const Quaternion &p_quaternion) {
	type = QUATERNION;
	memnew_placement(_as<Quaternion>(), Quaternion(p_quaternion));
}

Variant::Variant(const Color &p_color) {
	type = COLOR;
	memnew_placement(_as<Color>(), Color(p_color));
}

Variant::Variant(const Transform2D &p_transform) {
	type = TRANSFORM2D;
	VariantPools::BucketSmall *cell = VariantPools::alloc_small();
	memcpy(static_cast<void *>(&cell->_transform2d), &p_transform, sizeof(Transform2D));
	_data._transform2d = &cell->_transform2d;
}

Variant::Variant(const ::AABB &p_aabb) {
	type = AABB;
	VariantPools::BucketSmall *cell = VariantPools::alloc_small();
	memcpy(static_cast<void *>(&cell->_aabb), &p_aabb, sizeof(::AABB));
	_data._aabb = &cell->_aabb;
}

Variant::Variant(const Basis &p_matrix) {
	type = BASIS;
	VariantPools::BucketMedium *cell = VariantPools::alloc_medium();
	memcpy(static_cast<void *>(&cell->_basis), &p_matrix, sizeof(Basis));
	_data._basis = &cell->_basis;
}

Variant::Variant(const Transform3D &p_transform) {
	type = TRANSFORM3D;
	VariantPools::BucketMedium *cell = VariantPools::alloc_medium();
	memcpy(static_cast<void *>(&cell->_transform3d), &p_transform, sizeof(Transform3D));
	_data._transform3d = &cell->_transform3d;
}

Variant::Variant(const Projection &p_projection) {
	type = PROJECTION;
	VariantPools::BucketLarge *cell = VariantPools::alloc_large();
	memcpy(static_cast<void *>(&cell->_projection), &p_projection, sizeof(Projection));
	_data._projection = &cell->_projection;
}

Variant::Variant(const NodePath &p_node_path) {
	type = NODE_PATH;
	memnew_placement(_as<NodePath>(), NodePath(p_node_path));
}

Variant::Variant(const IPAddress &p_address) {
	type = STRING;
	memnew_placement(_as<String>(), String(p_address));
}

Variant::Variant(const ::RID &p_rid) {
	type = RID;
	memnew_placement(_as<::RID>(), ::RID(p_rid));
}

Variant::Variant(const Object *p_object) {
	type = OBJECT;
	memnew_placement(_as<ObjectData>(), ObjectData);
	_get_obj().assign_pointer(const_cast<Object *>(p_object));
}

Variant::Variant(const Callable &p_callable) {
	type = CALLABLE;
	memnew_placement(_as<Callable>(), Callable(p_callable));
}

Variant::Variant(const Signal &p_signal) {
	type = SIGNAL;
	memnew_placement(_as<Signal>(), Signal(p_signal));
}

Variant::Variant(const Dictionary &p_dictionary) {
	type = DICTIONARY;
	memnew_placement(_as<Dictionary>(), Dictionary(p_dictionary));
}

Variant::Variant(const Array &p_array) {
	type = ARRAY;
	memnew_placement(_as<Array>(), Array(p_array));
}

Variant::Variant(std::initializer_list<Variant> p_init) {
	type = ARRAY;
	memnew_placement(_as<Array>(), Array(p_init));
}

Variant::Variant(const Vector<Variant> &p_array) {
	type = ARRAY;
	Array *array = memnew_placement(_as<Array>(), Array);
	const int size = int(p_array.size());
	array->resize(size);
	for (int i = 0; i < size; i++) {
		(*array)[i] = p_array[i];
	}
}

Variant::Variant(const Vector<Plane> &p_array) {
	type = ARRAY;
	Array *array = memnew_placement(_as<Array>(), Array);
	const int size = int(p_array.size());
	array->resize(size);
	for (int i = 0; i < size; i++) {
		(*array)[i] = Variant(p_array[i]);
	}
}

Variant::Variant(const PackedByteArray &p_byte_array) {
	type = PACKED_BYTE_ARRAY;
	_init_packed(p_byte_array);
}

Variant::Variant(const PackedInt32Array &p_int32_array) {
	type = PACKED_INT32_ARRAY;
	_init_packed(p_int32_array);
}

Variant::Variant(const PackedInt64Array &p_int64_array) {
	type = PACKED_INT64_ARRAY;
	_init_packed(p_int64_array);
}

Variant::Variant(const PackedFloat32Array &p_float32_array) {
	type = PACKED_FLOAT32_ARRAY;
	_init_packed(p_float32_array);
}

Variant::Variant(const PackedFloat64Array &p_float64_array) {
	type = PACKED_FLOAT64_ARRAY;
	_init_packed(p_float64_array);
}

Variant::Variant(const PackedStringArray &p_string_array) {
	type = PACKED_STRING_ARRAY;
	_init_packed(p_string_array);
}

Variant::Variant(const PackedVector2Array &p_vector2_array) {
	type = PACKED_VECTOR2_ARRAY;
	_init_packed(p_vector2_array);
}

Variant::Variant(const PackedVector3Array &p_vector3_array) {
	type = PACKED_VECTOR3_ARRAY;
	_init_packed(p_vector3_array);
}

Variant::Variant(const PackedColorArray &p_color_array) {
	type = PACKED_COLOR_ARRAY;
	_init_packed(p_color_array);
}

Variant::Variant(const PackedVector4Array &p_vector4_array) {
	type = PACKED_VECTOR4_ARRAY;
	_init_packed(p_vector4_array);
}

Variant::Variant(const Vector<Face3> &p_face_array) {
	type = PACKED_VECTOR3_ARRAY;
	PackedVector3Array vertices;
	const int64_t face_count = p_face_array.size();
	if (face_count > 0) {
		vertices.resize(face_count * 3);
		Vector3 *w = vertices.ptrw();
		const Face3 *faces = p_face_array.ptr();
		for (int64_t i = 0; i < face_count; i++) {
			for (int j = 0; j < 3; j++) {
				w[i * 3 + j] = faces[i].vertex[j];
			}
		}
	}
	_init_packed(vertices);
}

Variant::Variant(const Vector<StringName> &p_string_array) {
	type = PACKED_STRING_ARRAY;
	PackedStringArray texts;
	const int64_t count = p_string_array.size();
	if (count > 0) {
		texts.resize(count);
		String *w = texts.ptrw();
		const StringName *names = p_string_array.ptr();
		for (int64_t i = 0; i < count; i++) {
			w[i] = names[i];
		}
	}
	_init_packed(texts);
}

// Start-up and shutdown of the per-type tables, in their fixed order.

// Set between the two hooks; a repeated call of either does nothing.
static bool types_registered = false;

void Variant::register_types() {
	if (types_registered) {
		return;
	}
	register_operator_table();
	_register_variant_methods();
	_register_variant_setters_getters();
	register_constructor_table();
	register_destructor_table();
	_register_variant_utility_functions();
	types_registered = true;
}

void Variant::unregister_types() {
	if (!types_registered) {
		return;
	}
	unregister_operator_table();
	_unregister_variant_methods();
	_unregister_variant_setters_getters();
	unregister_destructor_table();
	unregister_utility_functions();
	// The constructor table keeps its lists until exit.
	types_registered = false;
}
