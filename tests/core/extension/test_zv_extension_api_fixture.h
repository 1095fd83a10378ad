#pragma once

// Base fixture of the interface description tests: a scratch folder for
// written files, the variant tables, and the global constants the
// description lists (registered here only when no one else has, and then
// removed again).

#include "core/core_constants.h"
#include "core/variant/variant.h"
#include "tests/core/io/scratch_folder_fixture.h"

#include <gtest/gtest.h>

class ExtensionApiTest : public ScratchFolderTest {
	bool registered_constants = false;

protected:
	explicit ExtensionApiTest(const char *p_prefix) :
			ScratchFolderTest(p_prefix) {}

	void SetUp() override {
		ScratchFolderTest::SetUp();
		Variant::register_types();
		if (CoreConstants::get_global_constant_count() == 0) {
			register_global_constants();
			registered_constants = true;
		}
	}

	void TearDown() override {
		if (registered_constants) {
			unregister_global_constants();
		}
		ScratchFolderTest::TearDown();
	}
};
