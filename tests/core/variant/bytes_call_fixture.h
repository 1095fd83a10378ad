#pragma once

// Shared by the tests that turn values into bytes and back through the
// scripting entry points: the value types and the placeholder class that
// objects sent by id decode to, and the text helpers their checks use.

#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/variant/variant.h"

#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>

class VariantBytesTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		ClassDB::register_class<EncodedObjectAsID>();
	}
};

inline bool contains(const std::string &p_text, const std::string &p_part) {
	return p_text.find(p_part) != std::string::npos;
}

// A value as the engine prints it, in UTF-8.
inline std::string text_of(const Variant &p_value) {
	return std::string(p_value.stringify().utf8().get_data());
}
