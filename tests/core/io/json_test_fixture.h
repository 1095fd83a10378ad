#pragma once

// Shared by the JSON tests: the value types and the JSON class registered,
// and the text helpers their checks use.

#include "core/io/json.h"
#include "core/object/class_db.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>

class JSONTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		ClassDB::register_class<JSON>();
	}
};

inline std::string utf8(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

// How many times p_needle stands in p_haystack, overlaps included.
inline int count_of(const std::string &p_haystack, const std::string &p_needle) {
	int count = 0;
	for (size_t at = p_haystack.find(p_needle); at != std::string::npos; at = p_haystack.find(p_needle, at + 1)) {
		count++;
	}
	return count;
}
