#include "core/variant/variant_call.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/math_funcs.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/string/node_path.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using CE = Callable::CallError;

bool methods_registered = false;

void ensure_methods_registered() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	if (!methods_registered) {
		Variant::_register_variant_methods();
		methods_registered = true;
	}
}

// Frees the tables at exit, as shutdown does.
class TransformMethodsEnvironment : public testing::Environment {
public:
	void TearDown() override {
		if (methods_registered) {
			Variant::_unregister_variant_methods();
			methods_registered = false;
		}
	}
};

testing::Environment *const transform_methods_environment = testing::AddGlobalTestEnvironment(new TransformMethodsEnvironment);

class VariantCallTransformsTest : public testing::Test {
protected:
	void SetUp() override { ensure_methods_registered(); }
};

std::string text(const Variant &p_value) {
	return String(p_value).utf8().get_data();
}

bool same(const Variant &p_a, const Variant &p_b) {
	return p_a.get_type() == p_b.get_type() && p_a.stringify() == p_b.stringify();
}

struct CallOutcome {
	Variant result;
	CE error;
};

CallOutcome call_method(Variant &p_base, const char *p_method, std::vector<Variant> p_args) {
	std::vector<const Variant *> argptrs;
	for (const Variant &arg : p_args) {
		argptrs.push_back(&arg);
	}
	CallOutcome outcome;
	p_base.callp(StringName(p_method), argptrs.data(), int(argptrs.size()), outcome.result, outcome.error);
	return outcome;
}

CallOutcome call_static(Variant::Type p_type, const char *p_method, std::vector<Variant> p_args) {
	std::vector<const Variant *> argptrs;
	for (const Variant &arg : p_args) {
		argptrs.push_back(&arg);
	}
	CallOutcome outcome;
	Variant::call_static(p_type, StringName(p_method), argptrs.data(), int(argptrs.size()), outcome.result, outcome.error);
	return outcome;
}

// ---------------------------------------------------------------------------
// Signatures

Variant::Type type_from_token(const std::string &p_token) {
	static const struct {
		const char *token;
		Variant::Type type;
	} tokens[] = {
		{ "any", Variant::NIL },
		{ "bool", Variant::BOOL },
		{ "int", Variant::INT },
		{ "float", Variant::FLOAT },
		{ "Vector2", Variant::VECTOR2 },
		{ "Rect2", Variant::RECT2 },
		{ "Vector3", Variant::VECTOR3 },
		{ "Transform2D", Variant::TRANSFORM2D },
		{ "Plane", Variant::PLANE },
		{ "Quaternion", Variant::QUATERNION },
		{ "AABB", Variant::AABB },
		{ "Basis", Variant::BASIS },
		{ "Transform3D", Variant::TRANSFORM3D },
		{ "Projection", Variant::PROJECTION },
		{ "StringName", Variant::STRING_NAME },
		{ "NodePath", Variant::NODE_PATH },
		{ "RID", Variant::RID },
		{ "Object", Variant::OBJECT },
		{ "Callable", Variant::CALLABLE },
		{ "Signal", Variant::SIGNAL },
		{ "Dictionary", Variant::DICTIONARY },
		{ "Array", Variant::ARRAY },
	};
	for (const auto &entry : tokens) {
		if (p_token == entry.token) {
			return entry.type;
		}
	}
	ADD_FAILURE() << "unknown type token " << p_token;
	return Variant::VARIANT_MAX;
}

enum Kind {
	CONST,
	STATIC,
	MUTATING, // Neither const nor static.
	VARARG, // Const and variadic.
};

// One method as a script sees it. `arguments` is "name:type,name:type";
// `returns` is a type token, "any" for a result of any type, "" for none.
struct Signature {
	const char *name;
	const char *arguments;
	const char *returns;
	Kind kind;
};

struct TypeSignatures {
	Variant::Type type;
	std::vector<Signature> methods;
};

const std::vector<TypeSignatures> &expected_signatures() {
	static const std::vector<TypeSignatures> table = {
		{ Variant::RID,
				{
						{ "is_valid", "", "bool", CONST },
						{ "get_id", "", "int", CONST },
				} },
		{ Variant::NODE_PATH,
				{
						{ "is_absolute", "", "bool", CONST },
						{ "get_name_count", "", "int", CONST },
						{ "get_name", "idx:int", "StringName", CONST },
						{ "get_subname_count", "", "int", CONST },
						{ "hash", "", "int", CONST },
						{ "get_subname", "idx:int", "StringName", CONST },
						{ "get_concatenated_names", "", "StringName", CONST },
						{ "get_concatenated_subnames", "", "StringName", CONST },
						{ "slice", "begin:int,end:int", "NodePath", CONST },
						{ "get_as_property_path", "", "NodePath", CONST },
						{ "is_empty", "", "bool", CONST },
				} },
		{ Variant::CALLABLE,
				{
						{ "create", "variant:any,method:StringName", "Callable", STATIC },
						{ "callv", "arguments:Array", "any", CONST },
						{ "is_null", "", "bool", CONST },
						{ "is_custom", "", "bool", CONST },
						{ "is_standard", "", "bool", CONST },
						{ "is_valid", "", "bool", CONST },
						{ "get_object", "", "Object", CONST },
						{ "get_object_id", "", "int", CONST },
						{ "get_method", "", "StringName", CONST },
						{ "get_argument_count", "", "int", CONST },
						{ "get_bound_arguments_count", "", "int", CONST },
						{ "get_bound_arguments", "", "Array", CONST },
						{ "get_unbound_arguments_count", "", "int", CONST },
						{ "hash", "", "int", CONST },
						{ "bindv", "arguments:Array", "Callable", MUTATING },
						{ "unbind", "argcount:int", "Callable", CONST },
						{ "call", "", "any", VARARG },
						{ "call_deferred", "", "", VARARG },
						{ "rpc", "", "", VARARG },
						{ "rpc_id", "peer_id:int", "", VARARG },
						{ "bind", "", "Callable", VARARG },
				} },
		{ Variant::SIGNAL,
				{
						{ "is_null", "", "bool", CONST },
						{ "get_object", "", "Object", CONST },
						{ "get_object_id", "", "int", CONST },
						{ "get_name", "", "StringName", CONST },
						{ "connect", "callable:Callable,flags:int", "int", MUTATING },
						{ "disconnect", "callable:Callable", "", MUTATING },
						{ "is_connected", "callable:Callable", "bool", CONST },
						{ "get_connections", "", "Array", CONST },
						{ "has_connections", "", "bool", CONST },
						{ "emit", "", "", VARARG },
				} },
		{ Variant::TRANSFORM2D,
				{
						{ "inverse", "", "Transform2D", CONST },
						{ "affine_inverse", "", "Transform2D", CONST },
						{ "get_rotation", "", "float", CONST },
						{ "get_origin", "", "Vector2", CONST },
						{ "get_scale", "", "Vector2", CONST },
						{ "get_skew", "", "float", CONST },
						{ "orthonormalized", "", "Transform2D", CONST },
						{ "rotated", "angle:float", "Transform2D", CONST },
						{ "rotated_local", "angle:float", "Transform2D", CONST },
						{ "scaled", "scale:Vector2", "Transform2D", CONST },
						{ "scaled_local", "scale:Vector2", "Transform2D", CONST },
						{ "translated", "offset:Vector2", "Transform2D", CONST },
						{ "translated_local", "offset:Vector2", "Transform2D", CONST },
						{ "determinant", "", "float", CONST },
						{ "basis_xform", "v:Vector2", "Vector2", CONST },
						{ "basis_xform_inv", "v:Vector2", "Vector2", CONST },
						{ "interpolate_with", "xform:Transform2D,weight:float", "Transform2D", CONST },
						{ "is_conformal", "", "bool", CONST },
						{ "is_equal_approx", "xform:Transform2D", "bool", CONST },
						{ "is_finite", "", "bool", CONST },
						{ "looking_at", "target:Vector2", "Transform2D", CONST },
				} },
		{ Variant::BASIS,
				{
						{ "inverse", "", "Basis", CONST },
						{ "transposed", "", "Basis", CONST },
						{ "orthonormalized", "", "Basis", CONST },
						{ "determinant", "", "float", CONST },
						{ "rotated", "axis:Vector3,angle:float", "Basis", CONST },
						{ "scaled", "scale:Vector3", "Basis", CONST },
						{ "scaled_local", "scale:Vector3", "Basis", CONST },
						{ "get_scale", "", "Vector3", CONST },
						{ "get_euler", "order:int", "Vector3", CONST },
						{ "tdotx", "with:Vector3", "float", CONST },
						{ "tdoty", "with:Vector3", "float", CONST },
						{ "tdotz", "with:Vector3", "float", CONST },
						{ "slerp", "to:Basis,weight:float", "Basis", CONST },
						{ "is_conformal", "", "bool", CONST },
						{ "is_equal_approx", "b:Basis", "bool", CONST },
						{ "is_finite", "", "bool", CONST },
						{ "is_orthonormal", "", "bool", CONST },
						{ "get_rotation_quaternion", "", "Quaternion", CONST },
						{ "looking_at", "target:Vector3,up:Vector3,use_model_front:bool", "Basis", STATIC },
						{ "from_scale", "scale:Vector3", "Basis", STATIC },
						{ "from_euler", "euler:Vector3,order:int", "Basis", STATIC },
				} },
		{ Variant::AABB,
				{
						{ "abs", "", "AABB", CONST },
						{ "get_center", "", "Vector3", CONST },
						{ "get_volume", "", "float", CONST },
						{ "has_volume", "", "bool", CONST },
						{ "has_surface", "", "bool", CONST },
						{ "has_point", "point:Vector3", "bool", CONST },
						{ "is_equal_approx", "aabb:AABB", "bool", CONST },
						{ "is_finite", "", "bool", CONST },
						{ "intersects", "with:AABB", "bool", CONST },
						{ "encloses", "with:AABB", "bool", CONST },
						{ "intersects_plane", "plane:Plane", "bool", CONST },
						{ "intersection", "with:AABB", "AABB", CONST },
						{ "merge", "with:AABB", "AABB", CONST },
						{ "expand", "to_point:Vector3", "AABB", CONST },
						{ "grow", "by:float", "AABB", CONST },
						{ "get_support", "direction:Vector3", "Vector3", CONST },
						{ "get_longest_axis", "", "Vector3", CONST },
						{ "get_longest_axis_index", "", "int", CONST },
						{ "get_longest_axis_size", "", "float", CONST },
						{ "get_shortest_axis", "", "Vector3", CONST },
						{ "get_shortest_axis_index", "", "int", CONST },
						{ "get_shortest_axis_size", "", "float", CONST },
						{ "get_endpoint", "idx:int", "Vector3", CONST },
						{ "intersects_segment", "from:Vector3,to:Vector3", "any", CONST },
						{ "intersects_ray", "from:Vector3,dir:Vector3", "any", CONST },
				} },
		{ Variant::TRANSFORM3D,
				{
						{ "inverse", "", "Transform3D", CONST },
						{ "affine_inverse", "", "Transform3D", CONST },
						{ "orthonormalized", "", "Transform3D", CONST },
						{ "rotated", "axis:Vector3,angle:float", "Transform3D", CONST },
						{ "rotated_local", "axis:Vector3,angle:float", "Transform3D", CONST },
						{ "scaled", "scale:Vector3", "Transform3D", CONST },
						{ "scaled_local", "scale:Vector3", "Transform3D", CONST },
						{ "translated", "offset:Vector3", "Transform3D", CONST },
						{ "translated_local", "offset:Vector3", "Transform3D", CONST },
						{ "looking_at", "target:Vector3,up:Vector3,use_model_front:bool", "Transform3D", CONST },
						{ "interpolate_with", "xform:Transform3D,weight:float", "Transform3D", CONST },
						{ "is_equal_approx", "xform:Transform3D", "bool", CONST },
						{ "is_finite", "", "bool", CONST },
				} },
		{ Variant::PROJECTION,
				{
						{ "create_depth_correction", "flip_y:bool", "Projection", STATIC },
						{ "create_light_atlas_rect", "rect:Rect2", "Projection", STATIC },
						{ "create_perspective", "fovy:float,aspect:float,z_near:float,z_far:float,flip_fov:bool", "Projection", STATIC },
						{ "create_perspective_hmd", "fovy:float,aspect:float,z_near:float,z_far:float,flip_fov:bool,eye:int,intraocular_dist:float,convergence_dist:float", "Projection", STATIC },
						{ "create_for_hmd", "eye:int,aspect:float,intraocular_dist:float,display_width:float,display_to_lens:float,oversample:float,z_near:float,z_far:float", "Projection", STATIC },
						{ "create_orthogonal", "left:float,right:float,bottom:float,top:float,z_near:float,z_far:float", "Projection", STATIC },
						{ "create_orthogonal_aspect", "size:float,aspect:float,z_near:float,z_far:float,flip_fov:bool", "Projection", STATIC },
						{ "create_frustum", "left:float,right:float,bottom:float,top:float,z_near:float,z_far:float", "Projection", STATIC },
						{ "create_frustum_aspect", "size:float,aspect:float,offset:Vector2,z_near:float,z_far:float,flip_fov:bool", "Projection", STATIC },
						{ "create_fit_aabb", "aabb:AABB", "Projection", STATIC },
						{ "determinant", "", "float", CONST },
						{ "perspective_znear_adjusted", "new_znear:float", "Projection", CONST },
						{ "get_projection_plane", "plane:int", "Plane", CONST },
						{ "flipped_y", "", "Projection", CONST },
						{ "jitter_offseted", "offset:Vector2", "Projection", CONST },
						{ "get_fovy", "fovx:float,aspect:float", "float", STATIC },
						{ "get_z_far", "", "float", CONST },
						{ "get_z_near", "", "float", CONST },
						{ "get_aspect", "", "float", CONST },
						{ "get_fov", "", "float", CONST },
						{ "is_orthogonal", "", "bool", CONST },
						{ "get_viewport_half_extents", "", "Vector2", CONST },
						{ "get_far_plane_half_extents", "", "Vector2", CONST },
						{ "inverse", "", "Projection", CONST },
						{ "get_pixels_per_meter", "for_pixel_width:int", "int", CONST },
						{ "get_lod_multiplier", "", "float", CONST },
				} },
		{ Variant::DICTIONARY,
				{
						{ "size", "", "int", CONST },
						{ "is_empty", "", "bool", CONST },
						{ "clear", "", "", MUTATING },
						{ "assign", "dictionary:Dictionary", "", MUTATING },
						{ "sort", "", "", MUTATING },
						{ "merge", "dictionary:Dictionary,overwrite:bool", "", MUTATING },
						{ "merged", "dictionary:Dictionary,overwrite:bool", "Dictionary", CONST },
						{ "has", "key:any", "bool", CONST },
						{ "has_all", "keys:Array", "bool", CONST },
						{ "find_key", "value:any", "any", CONST },
						{ "erase", "key:any", "bool", MUTATING },
						{ "hash", "", "int", CONST },
						{ "keys", "", "Array", CONST },
						{ "values", "", "Array", CONST },
						{ "duplicate", "deep:bool", "Dictionary", CONST },
						{ "duplicate_deep", "deep_subresources_mode:int", "Dictionary", CONST },
						{ "get", "key:any,default:any", "any", CONST },
						{ "get_or_add", "key:any,default:any", "any", MUTATING },
						{ "set", "key:any,value:any", "bool", MUTATING },
						{ "is_typed", "", "bool", CONST },
						{ "is_typed_key", "", "bool", CONST },
						{ "is_typed_value", "", "bool", CONST },
						{ "is_same_typed", "dictionary:Dictionary", "bool", CONST },
						{ "is_same_typed_key", "dictionary:Dictionary", "bool", CONST },
						{ "is_same_typed_value", "dictionary:Dictionary", "bool", CONST },
						{ "get_typed_key_builtin", "", "int", CONST },
						{ "get_typed_value_builtin", "", "int", CONST },
						{ "get_typed_key_class_name", "", "StringName", CONST },
						{ "get_typed_value_class_name", "", "StringName", CONST },
						{ "get_typed_key_script", "", "any", CONST },
						{ "get_typed_value_script", "", "any", CONST },
						{ "make_read_only", "", "", MUTATING },
						{ "is_read_only", "", "bool", CONST },
						{ "recursive_equal", "dictionary:Dictionary,recursion_count:int", "bool", CONST },
				} },
	};
	return table;
}

struct ParsedArgument {
	std::string name;
	Variant::Type type;
};

std::vector<ParsedArgument> parse_arguments(const char *p_arguments) {
	std::vector<ParsedArgument> parsed;
	std::string rest = p_arguments;
	while (!rest.empty()) {
		const size_t comma = rest.find(',');
		const std::string entry = rest.substr(0, comma);
		const size_t colon = entry.find(':');
		parsed.push_back({ entry.substr(0, colon), type_from_token(entry.substr(colon + 1)) });
		rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
	}
	return parsed;
}

TEST_F(VariantCallTransformsTest, EveryTypeListsItsMethodsWithTheirSignaturesInOrder) {
	for (const TypeSignatures &type : expected_signatures()) {
		SCOPED_TRACE(text(Variant::get_type_name(type.type)));
		List<StringName> listed;
		Variant::get_builtin_method_list(type.type, &listed);
		ASSERT_EQ(Variant::get_builtin_method_count(type.type), int(type.methods.size()));
		ASSERT_EQ(int(listed.size()), int(type.methods.size()));
		size_t index = 0;
		for (const StringName &name : listed) {
			const Signature &expected = type.methods[index++];
			SCOPED_TRACE(expected.name);
			ASSERT_EQ(text(name), expected.name);

			const std::vector<ParsedArgument> arguments = parse_arguments(expected.arguments);
			EXPECT_EQ(Variant::get_builtin_method_argument_count(type.type, name), int(arguments.size()));
			for (size_t i = 0; i < arguments.size(); i++) {
				EXPECT_EQ(text(Variant::get_builtin_method_argument_name(type.type, name, int(i))), arguments[i].name);
				// Variadic methods answer their fixed argument's type for every index.
				EXPECT_EQ(Variant::get_builtin_method_argument_type(type.type, name, int(i)), arguments[i].type);
			}

			const std::string returns = expected.returns;
			EXPECT_EQ(Variant::has_builtin_method_return_value(type.type, name), !returns.empty());
			EXPECT_EQ(Variant::get_builtin_method_return_type(type.type, name), returns.empty() ? Variant::NIL : type_from_token(returns));
			EXPECT_EQ(Variant::is_builtin_method_const(type.type, name), expected.kind == CONST || expected.kind == VARARG);
			EXPECT_EQ(Variant::is_builtin_method_static(type.type, name), expected.kind == STATIC);
			EXPECT_EQ(Variant::is_builtin_method_vararg(type.type, name), expected.kind == VARARG);
		}
	}
}

TEST_F(VariantCallTransformsTest, DefaultsBelongToExactlyTheMethodsThatHaveThem) {
	struct Defaults {
		Variant::Type type;
		const char *method;
		std::vector<Variant> values;
	};
	const std::vector<Defaults> table = {
		{ Variant::NODE_PATH, "slice", { int64_t(2147483647) } },
		{ Variant::TRANSFORM2D, "looking_at", { Vector2(0, 0) } },
		{ Variant::BASIS, "get_euler", { int64_t(2) } },
		{ Variant::BASIS, "looking_at", { Vector3(0, 1, 0), false } },
		{ Variant::BASIS, "from_euler", { int64_t(2) } },
		{ Variant::TRANSFORM3D, "looking_at", { Vector3(0, 1, 0), false } },
		{ Variant::PROJECTION, "create_perspective", { false } },
		{ Variant::PROJECTION, "create_orthogonal_aspect", { false } },
		{ Variant::PROJECTION, "create_frustum_aspect", { false } },
		{ Variant::DICTIONARY, "merge", { false } },
		{ Variant::DICTIONARY, "merged", { false } },
		{ Variant::DICTIONARY, "duplicate", { false } },
		{ Variant::DICTIONARY, "duplicate_deep", { int64_t(1) } },
		{ Variant::DICTIONARY, "get", { Variant() } },
		{ Variant::DICTIONARY, "get_or_add", { Variant() } },
		{ Variant::SIGNAL, "connect", { int64_t(0) } },
	};
	for (const TypeSignatures &type : expected_signatures()) {
		for (const Signature &signature : type.methods) {
			SCOPED_TRACE(text(Variant::get_type_name(type.type)) + "." + signature.name);
			std::vector<Variant> expected;
			for (const Defaults &entry : table) {
				if (entry.type == type.type && std::strcmp(entry.method, signature.name) == 0) {
					expected = entry.values;
				}
			}
			const Vector<Variant> defaults = Variant::get_builtin_method_default_arguments(type.type, signature.name);
			ASSERT_EQ(size_t(defaults.size()), expected.size());
			for (size_t i = 0; i < expected.size(); i++) {
				EXPECT_TRUE(same(defaults[int64_t(i)], expected[i])) << text(defaults[int64_t(i)]);
			}
		}
	}
}

// ---------------------------------------------------------------------------
// The three call paths agree

// Calls p_action with a value-initialised T for each native type a method may
// take or return.
template <typename F>
void with_native_type(Variant::Type p_type, F &&p_action) {
	switch (p_type) {
		case Variant::BOOL:
			p_action.template operator()<bool>();
			break;
		case Variant::INT:
			p_action.template operator()<int64_t>();
			break;
		case Variant::FLOAT:
			p_action.template operator()<double>();
			break;
		case Variant::VECTOR2:
			p_action.template operator()<Vector2>();
			break;
		case Variant::RECT2:
			p_action.template operator()<Rect2>();
			break;
		case Variant::VECTOR3:
			p_action.template operator()<Vector3>();
			break;
		case Variant::TRANSFORM2D:
			p_action.template operator()<Transform2D>();
			break;
		case Variant::PLANE:
			p_action.template operator()<Plane>();
			break;
		case Variant::QUATERNION:
			p_action.template operator()<Quaternion>();
			break;
		case Variant::AABB:
			p_action.template operator()<AABB>();
			break;
		case Variant::BASIS:
			p_action.template operator()<Basis>();
			break;
		case Variant::TRANSFORM3D:
			p_action.template operator()<Transform3D>();
			break;
		case Variant::PROJECTION:
			p_action.template operator()<Projection>();
			break;
		case Variant::STRING_NAME:
			p_action.template operator()<StringName>();
			break;
		case Variant::NODE_PATH:
			p_action.template operator()<NodePath>();
			break;
		case Variant::RID:
			p_action.template operator()<::RID>();
			break;
		case Variant::CALLABLE:
			p_action.template operator()<Callable>();
			break;
		case Variant::SIGNAL:
			p_action.template operator()<Signal>();
			break;
		case Variant::DICTIONARY:
			p_action.template operator()<Dictionary>();
			break;
		case Variant::ARRAY:
			p_action.template operator()<Array>();
			break;
		default:
			p_action.template operator()<Variant>();
			break;
	}
}

// Native storage for one argument, result or base of the pointer calls.
class NativeSlot {
	alignas(16) unsigned char storage[128];
	Object *object = nullptr;
	Variant::Type type = Variant::VARIANT_MAX;
	bool live = false;

public:
	void *prepare(const Variant &p_value, Variant::Type p_type) {
		type = p_type;
		if (p_type == Variant::OBJECT) {
			object = p_value.get_validated_object();
			return &object;
		}
		with_native_type(p_type, [&]<typename T>() {
			static_assert(sizeof(T) <= sizeof(storage));
			if constexpr (std::is_same_v<T, Variant>) {
				new (storage) Variant(p_value);
			} else if constexpr (std::is_same_v<T, bool>) {
				new (storage) bool(p_value.booleanize());
			} else if constexpr (std::is_same_v<T, int64_t>) {
				new (storage) int64_t(p_value.operator int64_t());
			} else {
				new (storage) T(p_value.operator T());
			}
		});
		live = true;
		return storage;
	}

	Variant read() const {
		if (type == Variant::OBJECT) {
			return Variant(static_cast<const Object *>(object));
		}
		Variant value;
		with_native_type(type, [&]<typename T>() { value = Variant(*reinterpret_cast<const T *>(storage)); });
		return value;
	}

	~NativeSlot() {
		if (live) {
			with_native_type(type, [&]<typename T>() { reinterpret_cast<T *>(storage)->~T(); });
		}
	}
};

// A value of the type, as the validated call expects to find the result.
Variant typed_value(Variant::Type p_type) {
	if (p_type == Variant::OBJECT) {
		return Variant(static_cast<const Object *>(nullptr));
	}
	Variant value;
	with_native_type(p_type, [&]<typename T>() { value = Variant(T()); });
	return value;
}

Basis sample_basis() {
	return Basis::from_euler(Vector3(0.1f, 0.2f, 0.3f)).scaled(Vector3(1, 2, 3));
}

Variant sample_base(Variant::Type p_type) {
	switch (p_type) {
		case Variant::RID:
			return ::RID::from_uint64(42);
		case Variant::NODE_PATH:
			return NodePath("/root/a/b:c:d");
		case Variant::CALLABLE:
			// No such object: the freed-target answers.
			return Callable(ObjectID(), StringName("method"));
		case Variant::SIGNAL:
			return Signal(ObjectID(), StringName("changed"));
		case Variant::TRANSFORM2D:
			return Transform2D(0.5f, Vector2(2, 3), 0.1f, Vector2(4, 5));
		case Variant::BASIS:
			return sample_basis();
		case Variant::AABB:
			return AABB(Vector3(1, 2, 3), Vector3(4, 5, 6));
		case Variant::TRANSFORM3D:
			return Transform3D(sample_basis(), Vector3(1, 2, 3));
		case Variant::PROJECTION:
			return Projection::create_perspective(60, 1.5f, 0.1f, 100);
		default: {
			Dictionary dictionary;
			dictionary[1] = "one";
			dictionary["two"] = 2;
			return dictionary;
		}
	}
}

Variant sample_argument(Variant::Type p_type) {
	switch (p_type) {
		case Variant::BOOL:
			return true;
		case Variant::INT:
			return 1;
		case Variant::FLOAT:
			return 0.25;
		case Variant::VECTOR2:
			return Vector2(0.5f, 1.5f);
		case Variant::RECT2:
			return Rect2(0.25f, 0.25f, 0.5f, 0.5f);
		case Variant::VECTOR3:
			return Vector3(0.6f, 0.8f, 0);
		case Variant::PLANE:
			return Plane(Vector3(0, 1, 0), 3);
		case Variant::TRANSFORM2D:
			return Transform2D(1.0f, Vector2(1, 1));
		case Variant::AABB:
			return AABB(Vector3(2, 2, 2), Vector3(1, 1, 1));
		case Variant::BASIS:
			return Basis::from_euler(Vector3(0.3f, 0, 0));
		case Variant::TRANSFORM3D:
			return Transform3D(Basis(), Vector3(-1, 0, 2));
		case Variant::STRING_NAME:
			return StringName("size");
		case Variant::ARRAY:
			return Array{ 1, "two" };
		case Variant::DICTIONARY: {
			Dictionary dictionary;
			dictionary[1] = "uno";
			dictionary[3] = "tres";
			return dictionary;
		}
		default:
			return 1;
	}
}

TEST_F(VariantCallTransformsTest, EveryFixedMethodAgreesOnAllThreePaths) {
	for (const TypeSignatures &type : expected_signatures()) {
		for (const Signature &signature : type.methods) {
			if (signature.kind == VARARG) {
				continue;
			}
			// Connections need a live emitter: covered by their own test.
			if (type.type == Variant::SIGNAL && (std::strcmp(signature.name, "connect") == 0 || std::strcmp(signature.name, "disconnect") == 0 || std::strcmp(signature.name, "is_connected") == 0 || std::strcmp(signature.name, "get_connections") == 0 || std::strcmp(signature.name, "has_connections") == 0)) {
				continue;
			}
			SCOPED_TRACE(text(Variant::get_type_name(type.type)) + "." + signature.name);
			const StringName method = signature.name;
			const int count = Variant::get_builtin_method_argument_count(type.type, method);
			const Variant::Type return_type = Variant::get_builtin_method_return_type(type.type, method);
			const bool has_return = Variant::has_builtin_method_return_value(type.type, method);
			const bool is_static = signature.kind == STATIC;

			std::vector<Variant> args;
			std::vector<const Variant *> argptrs;
			std::vector<NativeSlot> native_args(size_t(count) + 1);
			std::vector<const void *> native_ptrs;
			for (int i = 0; i < count; i++) {
				args.push_back(sample_argument(Variant::get_builtin_method_argument_type(type.type, method, i)));
			}
			for (int i = 0; i < count; i++) {
				argptrs.push_back(&args[size_t(i)]);
				native_ptrs.push_back(native_args[size_t(i)].prepare(args[size_t(i)], Variant::get_builtin_method_argument_type(type.type, method, i)));
			}

			testing::internal::CaptureStderr();
			// A fresh base per path, as some methods change theirs.
			Variant checked_base = sample_base(type.type);
			Variant checked;
			CE error;
			if (is_static) {
				Variant::call_static(type.type, method, argptrs.data(), count, checked, error);
			} else {
				checked_base.callp(method, argptrs.data(), count, checked, error);
			}

			Variant validated_base = sample_base(type.type);
			Variant validated = typed_value(return_type);
			Variant::get_validated_builtin_method(type.type, method)(&validated_base, argptrs.data(), count, &validated);

			NativeSlot native_base;
			void *native_base_ptr = is_static ? nullptr : native_base.prepare(sample_base(type.type), type.type);
			NativeSlot native_result;
			void *result_ptr = has_return ? native_result.prepare(typed_value(return_type), return_type) : nullptr;
			Variant::get_ptr_builtin_method(type.type, method)(native_base_ptr, native_ptrs.data(), result_ptr, count);
			testing::internal::GetCapturedStderr();

			EXPECT_EQ(error.error, CE::CALL_OK);
			if (has_return && return_type != Variant::NIL) {
				EXPECT_EQ(checked.get_type(), return_type);
			}
			if (has_return) {
				EXPECT_TRUE(same(validated, checked)) << text(validated) << " / " << text(checked);
				EXPECT_TRUE(same(native_result.read(), checked)) << text(native_result.read()) << " / " << text(checked);
			}
			// A changed base changes the same way on every path.
			EXPECT_TRUE(same(validated_base, checked_base));
			if (!is_static) {
				EXPECT_TRUE(same(native_base.read(), checked_base));
			}
			if (signature.kind == CONST) {
				EXPECT_TRUE(same(checked_base, sample_base(type.type)));
			}
		}
	}
}

// ---------------------------------------------------------------------------
// Results by name

TEST_F(VariantCallTransformsTest, DefaultsFillMissingArguments) {
	struct Case {
		Variant::Type type;
		const char *method;
		std::vector<Variant> short_args;
		std::vector<Variant> full_args;
	};
	const Vector3 euler(0.1f, -0.4f, 0.7f);
	const std::vector<Case> cases = {
		{ Variant::NODE_PATH, "slice", { 1 }, { 1, int64_t(2147483647) } },
		{ Variant::TRANSFORM2D, "looking_at", {}, { Vector2() } },
		{ Variant::BASIS, "get_euler", {}, { 2 } },
		{ Variant::BASIS, "looking_at", { Vector3(1, 0, -1) }, { Vector3(1, 0, -1), Vector3(0, 1, 0), false } },
		{ Variant::BASIS, "from_euler", { euler }, { euler, 2 } },
		{ Variant::TRANSFORM3D, "looking_at", { Vector3(5, 1, -2) }, { Vector3(5, 1, -2), Vector3(0, 1, 0), false } },
		{ Variant::PROJECTION, "create_perspective", { 70, 1.25, 0.5, 50 }, { 70, 1.25, 0.5, 50, false } },
		{ Variant::PROJECTION, "create_orthogonal_aspect", { 8, 1.25, 0.5, 50 }, { 8, 1.25, 0.5, 50, false } },
		{ Variant::PROJECTION, "create_frustum_aspect", { 2, 1.25, Vector2(0.1f, 0.2f), 0.5, 50 }, { 2, 1.25, Vector2(0.1f, 0.2f), 0.5, 50, false } },
		{ Variant::DICTIONARY, "merged", { sample_argument(Variant::DICTIONARY) }, { sample_argument(Variant::DICTIONARY), false } },
		{ Variant::DICTIONARY, "duplicate", {}, { false } },
		{ Variant::DICTIONARY, "get", { 7 }, { 7, Variant() } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		const bool is_static = Variant::is_builtin_method_static(c.type, c.method);
		Variant short_base = sample_base(c.type);
		Variant full_base = sample_base(c.type);
		testing::internal::CaptureStderr();
		const CallOutcome with_defaults = is_static ? call_static(c.type, c.method, c.short_args) : call_method(short_base, c.method, c.short_args);
		const CallOutcome given = is_static ? call_static(c.type, c.method, c.full_args) : call_method(full_base, c.method, c.full_args);
		testing::internal::GetCapturedStderr();
		EXPECT_EQ(with_defaults.error.error, CE::CALL_OK);
		EXPECT_EQ(given.error.error, CE::CALL_OK);
		EXPECT_TRUE(same(with_defaults.result, given.result)) << text(with_defaults.result) << " / " << text(given.result);
	}
	// The defaulted looking_at of Transform2D turns toward the point (0, 0).
	Variant transform = Transform2D(0, Vector2(0, 5));
	const Transform2D turned = call_method(transform, "looking_at", {}).result;
	EXPECT_NEAR(turned.get_rotation(), -Math_PI / 2, 1e-6);
}

TEST_F(VariantCallTransformsTest, ArgumentCountsAndTypesAreChecked) {
	// Seven of the eight arguments: none of them has a default.
	const CallOutcome too_few = call_static(Variant::PROJECTION, "create_perspective_hmd", { 60, 1, 0.1, 100, false, 1, 0.06 });
	EXPECT_EQ(too_few.error.error, CE::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(too_few.error.expected, 8);

	Variant basis = Basis();
	const CallOutcome too_many = call_method(basis, "get_euler", { 1, 2 });
	EXPECT_EQ(too_many.error.error, CE::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(too_many.error.expected, 1);

	Variant transform = Transform3D();
	const CallOutcome wrong = call_method(transform, "translated", { String("x") });
	EXPECT_EQ(wrong.error.error, CE::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(wrong.error.argument, 0);
	EXPECT_EQ(wrong.error.expected, int(Variant::VECTOR3));

	Variant callable = Callable();
	EXPECT_EQ(call_method(callable, "get_object", { 1 }).error.error, CE::CALL_ERROR_TOO_MANY_ARGUMENTS);
}

TEST_F(VariantCallTransformsTest, MathResultsKeepSinglePrecisionSteps) {
	// Exactly the documented figures: single-precision steps widened.
	EXPECT_EQ(double(call_static(Variant::PROJECTION, "get_fovy", { 90, 1 }).result), 90.0);
	EXPECT_EQ(double(call_static(Variant::PROJECTION, "get_fovy", { 60, 2 }).result), 98.21321105957031);

	// Only the low 32 bits of an order or plane count.
	Variant basis = sample_basis();
	EXPECT_TRUE(same(call_method(basis, "get_euler", { int64_t(4294967298) }).result, call_method(basis, "get_euler", { 2 }).result));
	Variant projection = Projection::create_perspective(60, 1.5f, 0.1f, 100);
	const Plane far_plane = call_method(projection, "get_projection_plane", { 1 }).result;
	EXPECT_EQ(Plane(call_method(projection, "get_projection_plane", { int64_t(4294967297) }).result), far_plane);
	for (int64_t plane : { int64_t(6), int64_t(-1) }) {
		testing::internal::CaptureStderr();
		const Plane zero = call_method(projection, "get_projection_plane", { plane }).result;
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
		EXPECT_EQ(zero, Plane(Vector3(), 0));
	}

	// An out-of-range order reports and leaves the identity basis.
	testing::internal::CaptureStderr();
	const Basis refused = call_static(Variant::BASIS, "from_euler", { Vector3(0.5f, 0.5f, 0.5f), 6 }).result;
	EXPECT_NE(testing::internal::GetCapturedStderr().find("Invalid Euler order parameter."), std::string::npos);
	EXPECT_EQ(refused, Basis());
	for (int order = 0; order <= 5; order++) {
		EXPECT_EQ(Basis(call_static(Variant::BASIS, "from_euler", { Vector3(), order }).result), Basis());
	}

	Variant origin = Transform2D(0.3f, Vector2(7, -8));
	EXPECT_TRUE(same(call_method(origin, "get_origin", {}).result, Vector2(7, -8)));
	EXPECT_EQ(int64_t(call_method(projection, "get_pixels_per_meter", { 1024 }).result), int64_t(Projection::create_perspective(60, 1.5f, 0.1f, 100).get_pixels_per_meter(1024)));
}

TEST_F(VariantCallTransformsTest, BoxIntersectionsGiveNilWhenMissing) {
	Variant box = AABB(Vector3(0, 0, 0), Vector3(2, 2, 2));
	EXPECT_TRUE(same(call_method(box, "intersects_segment", { Vector3(-1, 1, 1), Vector3(3, 1, 1) }).result, Vector3(0, 1, 1)));
	EXPECT_EQ(call_method(box, "intersects_segment", { Vector3(-1, 5, 1), Vector3(3, 5, 1) }).result.get_type(), Variant::NIL);
	EXPECT_TRUE(same(call_method(box, "intersects_ray", { Vector3(1, 1, 1), Vector3(1, 0, 0) }).result, Vector3(1, 1, 1)));
	EXPECT_TRUE(same(call_method(box, "intersects_ray", { Vector3(5, 1, 1), Vector3(-1, 0, 0) }).result, Vector3(2, 1, 1)));
	EXPECT_EQ(call_method(box, "intersects_ray", { Vector3(5, 1, 1), Vector3(1, 0, 0) }).result.get_type(), Variant::NIL);
	EXPECT_TRUE(same(call_method(box, "get_endpoint", { int64_t(4294967297) }).result, Vector3(0, 0, 2)));
}

TEST_F(VariantCallTransformsTest, DictionaryMethodsChangeOnlyWhatTheyMay) {
	Dictionary base;
	base["a"] = 1;
	Variant dictionary = base;

	EXPECT_EQ(call_method(dictionary, "get", { "missing" }).result.get_type(), Variant::NIL);
	EXPECT_EQ(int64_t(call_method(dictionary, "get", { "missing", 5 }).result), 5);
	EXPECT_FALSE(base.has("missing"));

	EXPECT_EQ(call_method(dictionary, "get_or_add", { "added" }).result.get_type(), Variant::NIL);
	EXPECT_TRUE(call_method(dictionary, "has", { "added" }).result.booleanize());

	Dictionary other;
	other["a"] = 2;
	other["b"] = 3;
	const Dictionary merged = call_method(dictionary, "merged", { other }).result;
	EXPECT_EQ(int64_t(merged["a"]), 1);
	EXPECT_EQ(int64_t(merged["b"]), 3);
	EXPECT_FALSE(base.has("b"));
	call_method(dictionary, "merge", { other, true });
	EXPECT_EQ(int64_t(base["a"]), 2);

	EXPECT_TRUE(call_method(dictionary, "erase", { "b" }).result.booleanize());
	EXPECT_FALSE(call_method(dictionary, "erase", { "b" }).result.booleanize());
	EXPECT_TRUE(call_method(dictionary, "set", { "c", 4 }).result.booleanize());
	EXPECT_GE(int64_t(call_method(dictionary, "hash", {}).result), 0);

	// The non-const methods are refused through a const call.
	for (const char *method : { "clear", "erase", "get_or_add", "set", "make_read_only" }) {
		SCOPED_TRACE(method);
		Variant key = "a";
		const Variant *args[2] = { &key, &key };
		Variant result;
		CE error;
		dictionary.call_const(method, args, int(Variant::get_builtin_method_argument_count(Variant::DICTIONARY, method)), result, error);
		EXPECT_EQ(error.error, CE::CALL_ERROR_METHOD_NOT_CONST);
	}

	call_method(dictionary, "make_read_only", {});
	testing::internal::CaptureStderr();
	EXPECT_FALSE(call_method(dictionary, "set", { "d", 1 }).result.booleanize());
	EXPECT_NE(testing::internal::GetCapturedStderr().find("Dictionary is in read-only state."), std::string::npos);
}

TEST_F(VariantCallTransformsTest, NodePathAndRidMethods) {
	Variant empty = NodePath();
	EXPECT_EQ(int64_t(call_method(empty, "hash", {}).result), 0);
	Variant path = NodePath("/root/a/b:c");
	const int64_t hash = call_method(path, "hash", {}).result;
	EXPECT_GE(hash, 0);
	EXPECT_EQ(int64_t(call_method(path, "hash", {}).result), hash);
	EXPECT_TRUE(same(call_method(path, "get_name", { 1 }).result, StringName("a")));
	EXPECT_TRUE(same(call_method(path, "slice", { 1 }).result, call_method(path, "slice", { 1, 4 }).result));

	Variant invalid = ::RID();
	Variant valid = ::RID::from_uint64(uint64_t(1) << 40);
	EXPECT_FALSE(call_method(invalid, "is_valid", {}).result.booleanize());
	EXPECT_EQ(int64_t(call_method(invalid, "get_id", {}).result), 0);
	EXPECT_TRUE(call_method(valid, "is_valid", {}).result.booleanize());
	EXPECT_EQ(int64_t(call_method(valid, "get_id", {}).result), int64_t(1) << 40);
}

TEST_F(VariantCallTransformsTest, CallableAndSignalQueries) {
	Variant null_callable = Callable();
	EXPECT_TRUE(call_method(null_callable, "is_null", {}).result.booleanize());
	EXPECT_FALSE(call_method(null_callable, "is_custom", {}).result.booleanize());
	EXPECT_FALSE(call_method(null_callable, "is_standard", {}).result.booleanize());

	// A method name without an object is standard, not null, and not valid.
	Variant orphan = Callable(ObjectID(), StringName("run"));
	EXPECT_FALSE(call_method(orphan, "is_null", {}).result.booleanize());
	EXPECT_TRUE(call_method(orphan, "is_standard", {}).result.booleanize());
	EXPECT_FALSE(call_method(orphan, "is_valid", {}).result.booleanize());
	EXPECT_TRUE(same(call_method(orphan, "get_method", {}).result, StringName("run")));
	EXPECT_EQ(call_method(orphan, "get_object", {}).result.get_type(), Variant::OBJECT);

	Variant named = Signal(ObjectID(), StringName("changed"));
	EXPECT_FALSE(call_method(named, "is_null", {}).result.booleanize());
	Variant null_signal = Signal();
	EXPECT_TRUE(call_method(null_signal, "is_null", {}).result.booleanize());
	EXPECT_EQ(int64_t(call_method(named, "get_object_id", {}).result), 0);

	// bindv is refused through a const call; unbind is not.
	Variant arguments = Array();
	const Variant *args[1] = { &arguments };
	Variant result;
	CE error;
	orphan.call_const("bindv", args, 1, result, error);
	EXPECT_EQ(error.error, CE::CALL_ERROR_METHOD_NOT_CONST);
	Variant one = 1;
	const Variant *unbind_args[1] = { &one };
	orphan.call_const("unbind", unbind_args, 1, result, error);
	EXPECT_EQ(error.error, CE::CALL_OK);
	EXPECT_EQ(int64_t(call_method(result, "get_unbound_arguments_count", {}).result), 1);

	// An empty array binds nothing: the same callable comes back.
	EXPECT_TRUE(same(call_method(orphan, "bindv", { Array() }).result, orphan));
}

TEST_F(VariantCallTransformsTest, VariadicCallableMethods) {
	// A target that no longer exists: call reports it, callv does not.
	Variant gone = Callable(ObjectID(), StringName("run"));
	const CallOutcome called = call_method(gone, "call", { 1, 2 });
	EXPECT_EQ(called.error.error, CE::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(called.result.get_type(), Variant::NIL);
	const CallOutcome called_v = call_method(gone, "callv", { Array{ 1, 2 } });
	EXPECT_EQ(called_v.error.error, CE::CALL_OK);
	EXPECT_EQ(called_v.result.get_type(), Variant::NIL);

	// rpc_id checks its peer id itself.
	const CallOutcome no_peer = call_method(gone, "rpc_id", {});
	EXPECT_EQ(no_peer.error.error, CE::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(no_peer.error.expected, 1);
	const CallOutcome float_peer = call_method(gone, "rpc_id", { 1.0 });
	EXPECT_EQ(float_peer.error.error, CE::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(float_peer.error.argument, 0);
	EXPECT_EQ(float_peer.error.expected, int(Variant::INT));

	// rpc leaves a result that held something unchanged.
	Variant held = String("kept");
	const Variant *no_args = nullptr;
	CE error;
	gone.callp("rpc", &no_args, 0, held, error);
	EXPECT_TRUE(same(held, String("kept")));

	// bind always makes a new bound callable, even without values.
	const CallOutcome bound = call_method(gone, "bind", {});
	ASSERT_EQ(bound.result.get_type(), Variant::CALLABLE);
	Variant bound_value = bound.result;
	EXPECT_TRUE(call_method(bound_value, "is_custom", {}).result.booleanize());
	const CallOutcome bound_two = call_method(gone, "bind", { 7, 8 });
	Variant bound_two_value = bound_two.result;
	EXPECT_EQ(int64_t(call_method(bound_two_value, "get_bound_arguments_count", {}).result), 2);

	// The pointer call of bind stores a native callable.
	const Callable source = Callable(ObjectID(), StringName("run"));
	Variant seven = 7;
	const void *ptr_args[1] = { &seven };
	Callable native;
	Variant::get_ptr_builtin_method(Variant::CALLABLE, "bind")((void *)&source, ptr_args, &native, 1);
	EXPECT_EQ(native.get_bound_arguments_count(), 1);
}

} // namespace
