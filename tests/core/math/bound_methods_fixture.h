#pragma once

// Shared by the tests of script-facing class registrations: the bound
// methods and virtuals of a class written as one line each, so a whole
// registration table is compared in one assertion, and calls by name.

#include "core/object/class_db.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"

#include "core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

inline std::string bound_text(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// "name(arg: TYPE, arg: TYPE = default) -> TYPE const". The result type is
// left out for methods returning nothing.
inline std::string bound_signature(const MethodInfo &p_info) {
	std::string out = bound_text(p_info.name) + "(";
	const int64_t first_default = int64_t(p_info.arguments.size()) - int64_t(p_info.default_args.size());
	for (int64_t i = 0; i < int64_t(p_info.arguments.size()); i++) {
		if (i > 0) {
			out += ", ";
		}
		const PropertyInfo &arg = p_info.arguments[i];
		out += bound_text(arg.name) + ": " + bound_text(Variant::get_type_name(arg.type));
		if (i >= first_default) {
			out += " = " + bound_text(String(p_info.default_args[i - first_default]));
		}
	}
	out += ")";
	if (p_info.return_value.type != Variant::NIL) {
		out += " -> " + bound_text(Variant::get_type_name(p_info.return_value.type));
	}
	if (p_info.flags & METHOD_FLAG_CONST) {
		out += " const";
	}
	return out;
}

// The class's own bound methods (virtuals left out), in binding order.
inline std::vector<std::string> bound_methods_of(const StringName &p_class) {
	List<MethodInfo> list;
	ClassDB::get_method_list(p_class, &list, true);
	std::vector<std::string> out;
	for (const MethodInfo &info : list) {
		if (!(info.flags & METHOD_FLAG_VIRTUAL)) {
			out.push_back(bound_signature(info));
		}
	}
	return out;
}

// The class's own overridable virtuals, in registration order.
inline std::vector<std::string> bound_virtuals_of(const StringName &p_class) {
	List<MethodInfo> list;
	ClassDB::get_virtual_methods(p_class, &list, true);
	std::vector<std::string> out;
	for (const MethodInfo &info : list) {
		out.push_back(bound_signature(info));
	}
	return out;
}

// Calls p_method on p_object by name, as a script would; fails the test
// when the call layer refuses.
inline Variant call_by_name(Object *p_object, const char *p_method, std::initializer_list<Variant> p_args) {
	const Variant *argptrs[8] = {};
	int count = 0;
	for (const Variant &arg : p_args) {
		argptrs[count++] = &arg;
	}
	Callable::CallError error;
	const Variant ret = p_object->callp(p_method, count ? argptrs : nullptr, count, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	return ret;
}
