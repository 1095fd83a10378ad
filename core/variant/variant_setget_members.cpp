// Built-in members of values (x of a Vector2, end of a Rect2, h of a
// Color ...), by-name access and the property list of a value.

#include "core/variant/variant_setget.h"

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

#include <cmath>
#include <limits>

int32_t setget_float_to_int32(double p_value) {
	if (std::isnan(p_value)) {
		return 0;
	}
	if (p_value <= double(std::numeric_limits<int32_t>::min())) {
		return std::numeric_limits<int32_t>::min();
	}
	if (p_value >= double(std::numeric_limits<int32_t>::max())) {
		return std::numeric_limits<int32_t>::max();
	}
	return int32_t(p_value);
}

int64_t setget_float_to_int64(double p_value) {
	if (std::isnan(p_value)) {
		return 0;
	}
	// 2^63 is exact as a double; anything at or above it saturates.
	if (p_value >= 9223372036854775808.0) {
		return std::numeric_limits<int64_t>::max();
	}
	if (p_value <= -9223372036854775808.0) {
		return std::numeric_limits<int64_t>::min();
	}
	return int64_t(p_value);
}

namespace {

// How the general setter of a member takes its value.
enum class MemberKind {
	EXACT, // Only a value of the member type.
	NUMERIC_FLOAT, // INT or FLOAT, stored as a 32-bit float.
	NUMERIC_INT, // INT (low 32 bits) or FLOAT (truncated toward zero).
};

typedef void (*MemberSetter)(Variant *p_base, const Variant *p_value, bool &r_valid);
typedef void (*MemberGetter)(const Variant *p_base, Variant *r_value);

struct MemberAccessors {
	MemberSetter setter = nullptr;
	MemberGetter getter = nullptr;
	Variant::ValidatedSetter validated_setter = nullptr;
	Variant::ValidatedGetter validated_getter = nullptr;
	Variant::PTRSetter ptr_setter = nullptr;
	Variant::PTRGetter ptr_getter = nullptr;
	Variant::Type member_type = Variant::NIL;
};

LocalVector<StringName> member_names[Variant::VARIANT_MAX];
LocalVector<MemberAccessors> member_accessors[Variant::VARIANT_MAX];

// M describes one member: Base (native base type), Type (exchanged type:
// int64_t, double or a native value) and static get/set on the native base.
template <typename M, MemberKind K>
struct MemberAccess {
	using B = typename M::Base;
	using T = typename M::Type;

	static void setter(Variant *p_base, const Variant *p_value, bool &r_valid) {
		B &base = *VariantSetGetAccess::get<B>(p_base);
		if constexpr (K == MemberKind::EXACT) {
			if (p_value->get_type() != SetGetTypeOf<T>::TYPE) {
				r_valid = false;
				return;
			}
			M::set(base, *VariantSetGetAccess::get<T>(p_value));
		} else if constexpr (K == MemberKind::NUMERIC_FLOAT) {
			if (p_value->get_type() == Variant::INT) {
				M::set(base, double(float(*VariantSetGetAccess::get<int64_t>(p_value))));
			} else if (p_value->get_type() == Variant::FLOAT) {
				M::set(base, *VariantSetGetAccess::get<double>(p_value));
			} else {
				r_valid = false;
				return;
			}
		} else {
			if (p_value->get_type() == Variant::INT) {
				M::set(base, *VariantSetGetAccess::get<int64_t>(p_value));
			} else if (p_value->get_type() == Variant::FLOAT) {
				M::set(base, int64_t(setget_float_to_int32(*VariantSetGetAccess::get<double>(p_value))));
			} else {
				r_valid = false;
				return;
			}
		}
		r_valid = true;
	}
	static void getter(const Variant *p_base, Variant *r_value) {
		VariantSetGetAccess::store<T>(*r_value, M::get(*VariantSetGetAccess::get<B>(p_base)));
	}
	static void validated_setter(Variant *p_base, const Variant *p_value) {
		M::set(*VariantSetGetAccess::get<B>(p_base), *VariantSetGetAccess::get<T>(p_value));
	}
	static void validated_getter(const Variant *p_base, Variant *r_value) {
		VariantSetGetAccess::store_validated<T>(r_value, M::get(*VariantSetGetAccess::get<B>(p_base)));
	}
	static void ptr_setter(void *p_base, const void *p_value) {
		M::set(*static_cast<B *>(p_base), *static_cast<const T *>(p_value));
	}
	static void ptr_getter(const void *p_base, void *r_value) {
		*static_cast<T *>(r_value) = M::get(*static_cast<const B *>(p_base));
	}

	static void add(const char *p_name) {
		MemberAccessors record;
		record.setter = setter;
		record.getter = getter;
		record.validated_setter = validated_setter;
		record.validated_getter = validated_getter;
		record.ptr_setter = ptr_setter;
		record.ptr_getter = ptr_getter;
		record.member_type = SetGetTypeOf<T>::TYPE;
		constexpr Variant::Type base_type = SetGetTypeOf<B>::TYPE;
		member_accessors[base_type].push_back(record);
		member_names[base_type].push_back(StringName(p_name));
	}
};

// A member read and written through an expression on `b` (the base) and `v`
// (the exchanged value).
#define SETGET_MEMBER(m_struct, m_base, m_type, m_get, m_set)     \
	struct m_struct {                                            \
		using Base = m_base;                                     \
		using Type = m_type;                                     \
		static m_type get(const m_base &b) { return m_get; }     \
		static void set(m_base &b, const m_type &v) { m_set; }   \
	};

// Float components: read widened, written narrowed.
#define SETGET_FLOAT(m_struct, m_base, m_field) \
	SETGET_MEMBER(m_struct, m_base, double, double(b.m_field), b.m_field = float(v))
// Integer components: read sign-extended, written as the low 32 bits.
#define SETGET_INT(m_struct, m_base, m_field) \
	SETGET_MEMBER(m_struct, m_base, int64_t, int64_t(b.m_field), b.m_field = int32_t(uint32_t(uint64_t(v))))
#define SETGET_VALUE(m_struct, m_base, m_type, m_field) \
	SETGET_MEMBER(m_struct, m_base, m_type, b.m_field, b.m_field = v)

SETGET_FLOAT(Vector2X, Vector2, x)
SETGET_FLOAT(Vector2Y, Vector2, y)
SETGET_INT(Vector2iX, Vector2i, x)
SETGET_INT(Vector2iY, Vector2i, y)
SETGET_FLOAT(Vector3X, Vector3, x)
SETGET_FLOAT(Vector3Y, Vector3, y)
SETGET_FLOAT(Vector3Z, Vector3, z)
SETGET_INT(Vector3iX, Vector3i, x)
SETGET_INT(Vector3iY, Vector3i, y)
SETGET_INT(Vector3iZ, Vector3i, z)
SETGET_FLOAT(Vector4X, Vector4, x)
SETGET_FLOAT(Vector4Y, Vector4, y)
SETGET_FLOAT(Vector4Z, Vector4, z)
SETGET_FLOAT(Vector4W, Vector4, w)
SETGET_INT(Vector4iX, Vector4i, x)
SETGET_INT(Vector4iY, Vector4i, y)
SETGET_INT(Vector4iZ, Vector4i, z)
SETGET_INT(Vector4iW, Vector4i, w)

SETGET_VALUE(Rect2Position, Rect2, Vector2, position)
SETGET_VALUE(Rect2Size, Rect2, Vector2, size)
SETGET_MEMBER(Rect2End, Rect2, Vector2, b.get_end(), b.set_end(v))
SETGET_VALUE(Rect2iPosition, Rect2i, Vector2i, position)
SETGET_VALUE(Rect2iSize, Rect2i, Vector2i, size)
SETGET_MEMBER(Rect2iEnd, Rect2i, Vector2i, b.get_end(), b.set_end(v))
SETGET_VALUE(AABBPosition, ::AABB, Vector3, position)
SETGET_VALUE(AABBSize, ::AABB, Vector3, size)
SETGET_MEMBER(AABBEnd, ::AABB, Vector3, b.get_end(), b.set_end(v))

SETGET_VALUE(Transform2DX, Transform2D, Vector2, columns[0])
SETGET_VALUE(Transform2DY, Transform2D, Vector2, columns[1])
SETGET_VALUE(Transform2DOrigin, Transform2D, Vector2, columns[2])

SETGET_FLOAT(PlaneX, Plane, normal.x)
SETGET_FLOAT(PlaneY, Plane, normal.y)
SETGET_FLOAT(PlaneZ, Plane, normal.z)
SETGET_FLOAT(PlaneD, Plane, d)
SETGET_VALUE(PlaneNormal, Plane, Vector3, normal)

SETGET_FLOAT(QuaternionX, Quaternion, x)
SETGET_FLOAT(QuaternionY, Quaternion, y)
SETGET_FLOAT(QuaternionZ, Quaternion, z)
SETGET_FLOAT(QuaternionW, Quaternion, w)

// Basis members are columns of the row-stored matrix.
SETGET_MEMBER(BasisX, Basis, Vector3, b.get_column(0), b.set_column(0, v))
SETGET_MEMBER(BasisY, Basis, Vector3, b.get_column(1), b.set_column(1, v))
SETGET_MEMBER(BasisZ, Basis, Vector3, b.get_column(2), b.set_column(2, v))

SETGET_VALUE(Transform3DBasis, Transform3D, Basis, basis)
SETGET_VALUE(Transform3DOrigin, Transform3D, Vector3, origin)

SETGET_VALUE(ProjectionX, Projection, Vector4, columns[0])
SETGET_VALUE(ProjectionY, Projection, Vector4, columns[1])
SETGET_VALUE(ProjectionZ, Projection, Vector4, columns[2])
SETGET_VALUE(ProjectionW, Projection, Vector4, columns[3])

SETGET_FLOAT(ColorR, Color, r)
SETGET_FLOAT(ColorG, Color, g)
SETGET_FLOAT(ColorB, Color, b)
SETGET_FLOAT(ColorA, Color, a)

int64_t color_channel_to_8(float p_channel) {
	const float scaled = std::round(p_channel * 255.0f);
	if (!(scaled > 0.0f)) {
		return 0; // Also NaN.
	}
	return scaled >= 255.0f ? 255 : int64_t(scaled);
}

float color_channel_from_8(int64_t p_value) {
	int32_t value = int32_t(uint32_t(uint64_t(p_value)));
	value = value < 0 ? 0 : (value > 255 ? 255 : value);
	return float(value) / 255.0f;
}

SETGET_MEMBER(ColorR8, Color, int64_t, color_channel_to_8(b.r), b.r = color_channel_from_8(v))
SETGET_MEMBER(ColorG8, Color, int64_t, color_channel_to_8(b.g), b.g = color_channel_from_8(v))
SETGET_MEMBER(ColorB8, Color, int64_t, color_channel_to_8(b.b), b.b = color_channel_from_8(v))
SETGET_MEMBER(ColorA8, Color, int64_t, color_channel_to_8(b.a), b.a = color_channel_from_8(v))

// The colour-model members read the two other components before writing.
SETGET_MEMBER(ColorH, Color, double, double(b.get_h()), {
	const float s = b.get_s();
	const float val = b.get_v();
	b.set_hsv(float(v), s, val, b.a);
})
SETGET_MEMBER(ColorS, Color, double, double(b.get_s()), {
	const float h = b.get_h();
	const float val = b.get_v();
	b.set_hsv(h, float(v), val, b.a);
})
SETGET_MEMBER(ColorV, Color, double, double(b.get_v()), {
	const float h = b.get_h();
	const float s = b.get_s();
	b.set_hsv(h, s, float(v), b.a);
})
SETGET_MEMBER(ColorOkHslH, Color, double, double(b.get_ok_hsl_h()), {
	const float s = b.get_ok_hsl_s();
	const float l = b.get_ok_hsl_l();
	b.set_ok_hsl(float(v), s, l, b.a);
})
SETGET_MEMBER(ColorOkHslS, Color, double, double(b.get_ok_hsl_s()), {
	const float h = b.get_ok_hsl_h();
	const float l = b.get_ok_hsl_l();
	b.set_ok_hsl(h, float(v), l, b.a);
})
SETGET_MEMBER(ColorOkHslL, Color, double, double(b.get_ok_hsl_l()), {
	const float h = b.get_ok_hsl_h();
	const float s = b.get_ok_hsl_s();
	b.set_ok_hsl(h, s, float(v), b.a);
})

#undef SETGET_MEMBER
#undef SETGET_FLOAT
#undef SETGET_INT
#undef SETGET_VALUE

#define ADD_MEMBER(m_struct, m_kind, m_name) MemberAccess<m_struct, MemberKind::m_kind>::add(m_name)

void register_members() {
	ADD_MEMBER(Vector2X, NUMERIC_FLOAT, "x");
	ADD_MEMBER(Vector2Y, NUMERIC_FLOAT, "y");
	ADD_MEMBER(Vector2iX, NUMERIC_INT, "x");
	ADD_MEMBER(Vector2iY, NUMERIC_INT, "y");
	ADD_MEMBER(Vector3X, NUMERIC_FLOAT, "x");
	ADD_MEMBER(Vector3Y, NUMERIC_FLOAT, "y");
	ADD_MEMBER(Vector3Z, NUMERIC_FLOAT, "z");
	ADD_MEMBER(Vector3iX, NUMERIC_INT, "x");
	ADD_MEMBER(Vector3iY, NUMERIC_INT, "y");
	ADD_MEMBER(Vector3iZ, NUMERIC_INT, "z");
	ADD_MEMBER(Vector4X, NUMERIC_FLOAT, "x");
	ADD_MEMBER(Vector4Y, NUMERIC_FLOAT, "y");
	ADD_MEMBER(Vector4Z, NUMERIC_FLOAT, "z");
	ADD_MEMBER(Vector4W, NUMERIC_FLOAT, "w");
	ADD_MEMBER(Vector4iX, NUMERIC_INT, "x");
	ADD_MEMBER(Vector4iY, NUMERIC_INT, "y");
	ADD_MEMBER(Vector4iZ, NUMERIC_INT, "z");
	ADD_MEMBER(Vector4iW, NUMERIC_INT, "w");

	ADD_MEMBER(Rect2Position, EXACT, "position");
	ADD_MEMBER(Rect2Size, EXACT, "size");
	ADD_MEMBER(Rect2End, EXACT, "end");
	ADD_MEMBER(Rect2iPosition, EXACT, "position");
	ADD_MEMBER(Rect2iSize, EXACT, "size");
	ADD_MEMBER(Rect2iEnd, EXACT, "end");
	ADD_MEMBER(AABBPosition, EXACT, "position");
	ADD_MEMBER(AABBSize, EXACT, "size");
	ADD_MEMBER(AABBEnd, EXACT, "end");

	ADD_MEMBER(Transform2DX, EXACT, "x");
	ADD_MEMBER(Transform2DY, EXACT, "y");
	ADD_MEMBER(Transform2DOrigin, EXACT, "origin");

	ADD_MEMBER(PlaneX, NUMERIC_FLOAT, "x");
	ADD_MEMBER(PlaneY, NUMERIC_FLOAT, "y");
	ADD_MEMBER(PlaneZ, NUMERIC_FLOAT, "z");
	ADD_MEMBER(PlaneD, NUMERIC_FLOAT, "d");
	ADD_MEMBER(PlaneNormal, EXACT, "normal");

	ADD_MEMBER(QuaternionX, NUMERIC_FLOAT, "x");
	ADD_MEMBER(QuaternionY, NUMERIC_FLOAT, "y");
	ADD_MEMBER(QuaternionZ, NUMERIC_FLOAT, "z");
	ADD_MEMBER(QuaternionW, NUMERIC_FLOAT, "w");

	ADD_MEMBER(BasisX, EXACT, "x");
	ADD_MEMBER(BasisY, EXACT, "y");
	ADD_MEMBER(BasisZ, EXACT, "z");

	ADD_MEMBER(Transform3DBasis, EXACT, "basis");
	ADD_MEMBER(Transform3DOrigin, EXACT, "origin");

	ADD_MEMBER(ProjectionX, EXACT, "x");
	ADD_MEMBER(ProjectionY, EXACT, "y");
	ADD_MEMBER(ProjectionZ, EXACT, "z");
	ADD_MEMBER(ProjectionW, EXACT, "w");

	ADD_MEMBER(ColorR, NUMERIC_FLOAT, "r");
	ADD_MEMBER(ColorG, NUMERIC_FLOAT, "g");
	ADD_MEMBER(ColorB, NUMERIC_FLOAT, "b");
	ADD_MEMBER(ColorA, NUMERIC_FLOAT, "a");
	ADD_MEMBER(ColorR8, NUMERIC_INT, "r8");
	ADD_MEMBER(ColorG8, NUMERIC_INT, "g8");
	ADD_MEMBER(ColorB8, NUMERIC_INT, "b8");
	ADD_MEMBER(ColorA8, NUMERIC_INT, "a8");
	ADD_MEMBER(ColorH, NUMERIC_FLOAT, "h");
	ADD_MEMBER(ColorS, NUMERIC_FLOAT, "s");
	ADD_MEMBER(ColorV, NUMERIC_FLOAT, "v");
	ADD_MEMBER(ColorOkHslH, NUMERIC_FLOAT, "ok_hsl_h");
	ADD_MEMBER(ColorOkHslS, NUMERIC_FLOAT, "ok_hsl_s");
	ADD_MEMBER(ColorOkHslL, NUMERIC_FLOAT, "ok_hsl_l");
}

#undef ADD_MEMBER

// The record of a member, or null. Names are interned: identity is equality.
const MemberAccessors *find_member(Variant::Type p_type, const StringName &p_member) {
	const LocalVector<StringName> &names = member_names[p_type];
	for (uint32_t i = 0; i < names.size(); i++) {
		if (names[i] == p_member) {
			return &member_accessors[p_type][i];
		}
	}
	return nullptr;
}

} // namespace

#define CHECK_TYPE_V(m_retval)                                                                                         \
	if (unlikely(uint32_t(p_type) >= uint32_t(Variant::VARIANT_MAX))) {                                                \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, p_type, Variant::VARIANT_MAX, "p_type", "Variant::VARIANT_MAX"); \
		return m_retval;                                                                                               \
	} else                                                                                                             \
		((void)0)

bool Variant::has_member(Variant::Type p_type, const StringName &p_member) {
	CHECK_TYPE_V(false);
	return find_member(p_type, p_member) != nullptr;
}

Variant::Type Variant::get_member_type(Variant::Type p_type, const StringName &p_member) {
	CHECK_TYPE_V(Variant::VARIANT_MAX);
	const MemberAccessors *member = find_member(p_type, p_member);
	return member ? member->member_type : Variant::NIL;
}

int Variant::get_member_count(Variant::Type p_type) {
	CHECK_TYPE_V(-1);
	return int(member_names[p_type].size());
}

void Variant::get_member_list(Variant::Type p_type, List<StringName> *r_members) {
	for (const StringName &name : member_names[p_type]) {
		r_members->push_back(name);
	}
}

Variant::ValidatedSetter Variant::get_member_validated_setter(Variant::Type p_type, const StringName &p_member) {
	CHECK_TYPE_V(nullptr);
	const MemberAccessors *member = find_member(p_type, p_member);
	return member ? member->validated_setter : nullptr;
}

Variant::ValidatedGetter Variant::get_member_validated_getter(Variant::Type p_type, const StringName &p_member) {
	CHECK_TYPE_V(nullptr);
	const MemberAccessors *member = find_member(p_type, p_member);
	return member ? member->validated_getter : nullptr;
}

Variant::PTRSetter Variant::get_member_ptr_setter(Variant::Type p_type, const StringName &p_member) {
	CHECK_TYPE_V(nullptr);
	const MemberAccessors *member = find_member(p_type, p_member);
	return member ? member->ptr_setter : nullptr;
}

Variant::PTRGetter Variant::get_member_ptr_getter(Variant::Type p_type, const StringName &p_member) {
	CHECK_TYPE_V(nullptr);
	const MemberAccessors *member = find_member(p_type, p_member);
	return member ? member->ptr_getter : nullptr;
}

#undef CHECK_TYPE_V

void Variant::set_named(const StringName &p_member, const Variant &p_value, bool &r_valid) {
	if (!member_names[type].is_empty()) {
		const MemberAccessors *member = find_member(type, p_member);
		if (member) {
			member->setter(this, &p_value, r_valid);
		} else {
			r_valid = false;
		}
		return;
	}
	if (type == DICTIONARY) {
		r_valid = _as<Dictionary>()->set(Variant(p_member), p_value);
		return;
	}
	if (type == OBJECT) {
		Object *obj = get_validated_object();
		if (obj == nullptr) {
			r_valid = false;
			return;
		}
		obj->set(p_member, p_value, &r_valid);
		return;
	}
	r_valid = false;
}

Variant Variant::get_named(const StringName &p_member, bool &r_valid) const {
	const MemberAccessors *member = find_member(type, p_member);
	if (member) {
		Variant ret;
		member->getter(this, &ret);
		r_valid = true;
		return ret;
	}
	if (type == OBJECT) {
		if (get_validated_object() == nullptr) {
			r_valid = false;
			return Variant("Instance base is null.");
		}
		return get_validated_object()->get(p_member, &r_valid);
	}
	if (type == DICTIONARY) {
		const Variant *entry = _as<Dictionary>()->getptr(Variant(p_member));
		if (entry) {
			r_valid = true;
			return *entry;
		}
	}
	// Built-in methods as callables wait for the method tables.
	r_valid = false;
	return Variant();
}

void Variant::get_property_list(List<PropertyInfo> *r_list) const {
	if (type == DICTIONARY) {
		const Dictionary &dict = *_as<Dictionary>();
		for (const Variant *key = dict.next(); key; key = dict.next(key)) {
			if (key->get_type() == STRING || key->get_type() == STRING_NAME) {
				const Variant *value = dict.getptr(*key);
				r_list->push_back(PropertyInfo(value ? value->get_type() : NIL, key->operator String()));
			}
		}
		return;
	}
	if (type == OBJECT) {
		Object *obj = get_validated_object();
		ERR_FAIL_NULL(obj);
		obj->get_property_list(r_list);
		return;
	}
	for (uint32_t i = 0; i < member_names[type].size(); i++) {
		r_list->push_back(PropertyInfo(member_accessors[type][i].member_type, member_names[type][i]));
	}
}

void Variant::_register_variant_setters_getters() {
	register_members();
	register_variant_indexed_keyed_tables();
	register_variant_iter_names();
}

void Variant::_unregister_variant_setters_getters() {
	for (int i = 0; i < VARIANT_MAX; i++) {
		member_names[i].clear();
		member_accessors[i].clear();
	}
	unregister_variant_iter_names();
}
