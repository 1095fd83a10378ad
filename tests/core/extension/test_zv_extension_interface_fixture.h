#pragma once

// Shared by the tests of the interface function groups: looking a function up
// the way a library does, and a table of interface functions that is empty
// before and after each test, so one group's test never sees another's
// registrations.

#include "core/extension/zv_extension_interface.h"
#include "core/string/string_name.h"
#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

// By name from the table, cast to the function's type.
template <typename F>
F interface_function(const char *p_name) {
	const ZVExtensionInterfaceFunctionPtr function = zvextension_get_interface_function(StringName(p_name));
	EXPECT_NE(function, nullptr) << p_name;
	return reinterpret_cast<F>(function);
}

// Through the lookup a library is handed at initialization.
template <typename F>
F proc_address_function(const char *p_name) {
	const ZVExtensionInterfaceFunctionPtr function = zvextension_get_proc_address(p_name);
	EXPECT_NE(function, nullptr) << p_name;
	return reinterpret_cast<F>(function);
}

class ExtensionInterfaceTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		zvextension_clear_interface_functions();
	}
	void TearDown() override {
		zvextension_clear_interface_functions();
		ObjectModelTest::TearDown();
	}

	template <typename F>
	static F fn(const char *p_name) {
		return interface_function<F>(p_name);
	}
};
