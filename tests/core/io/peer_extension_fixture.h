#pragma once

// Shared by the tests of the stream and packet peer extension classes.

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"

#include <gtest/gtest.h>

#include <string>

// The overridable virtual p_name that p_class registers itself; fails the
// test and returns an empty description when the class has none.
inline MethodInfo find_own_virtual(const StringName &p_class, const char *p_name) {
	List<MethodInfo> methods;
	ClassDB::get_virtual_methods(p_class, &methods, true);
	for (const MethodInfo &m : methods) {
		if (std::string(String(m.name).utf8().get_data()) == p_name) {
			return m;
		}
	}
	ADD_FAILURE() << p_name;
	return MethodInfo();
}
