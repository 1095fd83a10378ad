#pragma once

// Shared set-up of the accessor tests: interned names, the test thread as
// the main thread, and the member, indexed and keyed tables registered for
// the duration of one test (the member lists are emptied afterwards so that
// no other test sees them twice).

#include "core/string/ustring.h"
#include "core/variant/variant.h"
#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>

class VariantSetGetTest : public ObjectModelTest {
	bool registered_here = false;

protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		// Equality of values goes through the operator table.
		static bool operators_registered = false;
		if (!operators_registered) {
			Variant::register_operator_table();
			operators_registered = true;
		}
		if (Variant::get_member_count(Variant::VECTOR2) == 0) {
			Variant::_register_variant_setters_getters();
			registered_here = true;
		}
	}
	void TearDown() override {
		if (registered_here) {
			Variant::_unregister_variant_setters_getters();
			registered_here = false;
		}
		ObjectModelTest::TearDown();
	}

	static std::string text(const String &p_string) { return p_string.utf8().get_data(); }
	static std::string text(const Variant &p_value) { return text(p_value.operator String()); }

	// The captured report names the text and the function it was made under.
	static testing::AssertionResult reported(const std::string &p_stderr, const std::string &p_text, const std::string &p_function) {
		if (p_stderr.find("ERROR: " + p_text) == std::string::npos) {
			return testing::AssertionFailure() << "no report \"" << p_text << "\" in: " << p_stderr;
		}
		if (p_stderr.find("at: " + p_function + " (") == std::string::npos) {
			return testing::AssertionFailure() << "not reported under " << p_function << ": " << p_stderr;
		}
		return testing::AssertionSuccess();
	}
};
