#pragma once

// Shared by the documentation record tests: the variant tables the
// dictionary forms need, and record texts as standard strings for
// readable failures.

#include "core/string/ustring.h"
#include "core/variant/variant.h"
#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>

class DocDataFixture : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
	}
};

inline std::string text(const String &p_string) {
	return p_string.utf8().get_data();
}
