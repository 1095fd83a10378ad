#pragma once

// Base fixture of the object-model tests: class records intern their names,
// so the name table must be ready before the first object is made, and class
// binding runs on the main thread, which the test thread becomes for the
// duration of the test.

#include "core/os/thread.h"
#include "core/string/string_name.h"

#include <gtest/gtest.h>

class ObjectModelTest : public testing::Test {
	bool made_main_thread = false;

protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		if (!Thread::is_main_thread()) {
			Thread::make_main_thread();
			made_main_thread = true;
		}
	}
	void TearDown() override {
		if (made_main_thread) {
			Thread::release_main_thread();
			made_main_thread = false;
		}
	}
};
