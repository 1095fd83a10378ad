#include "core/debugger/script_debugger.h"

#include "core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class ScriptDebuggerTest : public ObjectModelTest {};

TEST_F(ScriptDebuggerTest, BreakpointSetsPerLine) {
	ScriptDebugger sd;
	sd.insert_breakpoint(5, "res://a.zvs");
	sd.insert_breakpoint(5, "res://b.zvs");
	sd.insert_breakpoint(8, "res://a.zvs");
	EXPECT_TRUE(sd.is_breakpoint(5, "res://a.zvs"));
	EXPECT_TRUE(sd.is_breakpoint(5, "res://b.zvs"));
	EXPECT_FALSE(sd.is_breakpoint(6, "res://a.zvs"));
	EXPECT_FALSE(sd.is_breakpoint(8, "res://b.zvs"));

	sd.remove_breakpoint(5, "res://a.zvs");
	EXPECT_FALSE(sd.is_breakpoint(5, "res://a.zvs"));
	EXPECT_TRUE(sd.get_breakpoints().has(5));
	// The last source of a line takes the line with it.
	sd.remove_breakpoint(5, "res://b.zvs");
	EXPECT_FALSE(sd.get_breakpoints().has(5));
	// Removing what is not there changes nothing.
	sd.remove_breakpoint(5, "res://b.zvs");
	sd.remove_breakpoint(8, "res://zzz.zvs");
	EXPECT_TRUE(sd.is_breakpoint(8, "res://a.zvs"));

	sd.clear_breakpoints();
	EXPECT_TRUE(sd.get_breakpoints().is_empty());
	EXPECT_EQ(sd.resolve_breakpoint_source("res://x.zvs"), String("res://x.zvs"));
}

TEST_F(ScriptDebuggerTest, SteppingCountersArePerThread) {
	ScriptDebugger sd;
	EXPECT_FALSE(sd.is_skipping_breakpoints());
	EXPECT_FALSE(sd.is_ignoring_error_breaks());
	sd.set_lines_left(1);
	sd.set_depth(0);
	int other_lines = 0, other_depth = 0;
	std::thread worker([&] {
		other_lines = sd.get_lines_left();
		other_depth = sd.get_depth();
		sd.set_lines_left(7);
	});
	worker.join();
	EXPECT_EQ(other_lines, -1);
	EXPECT_EQ(other_depth, -1);
	EXPECT_EQ(sd.get_lines_left(), 1);
	EXPECT_EQ(sd.get_depth(), 0);
	sd.set_lines_left(-1);
	sd.set_depth(-1);
}

} // namespace
