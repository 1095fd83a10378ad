// What the engine-wide objects hold when main starts, seen from code that runs
// before main in another file: the order in which files run their start-up
// code is the toolchain's, so each object must be ready whoever comes first.

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

constexpr uint64_t STARTUP_STATE = 0xA81D966E14D85C11ULL;
constexpr uint64_t STARTUP_INCREMENT = 0x280AF6FDEECF029FULL;
constexpr uint64_t STARTUP_SEED = 0xA7323897838D73DBULL;
constexpr uint64_t STARTUP_STREAM = 0x14057B7EF767814FULL;
constexpr uint32_t STARTUP_DRAWS[] = { 0xBC69701D, 0x9F0892B6, 0xF672BF5B };

// The generator's seeding is done when the program is built.
static_assert(RandomPCG().get_state() == STARTUP_STATE);
static_assert(RandomPCG().get_seed() == STARTUP_SEED);
static_assert(sizeof(RandomPCG) == 4 * sizeof(uint64_t) && std::is_trivially_copyable_v<RandomPCG>);

void _ignore_report(void *, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) {}

// Set by a test that wants the exit-time probe to say that it ran.
bool announce_exit_probe = false;

// Constructed by this file's start-up code, before main; destroyed at exit
// after everything registered while main ran.
struct StartupProbe {
	RandomPCG rng;
	Thread::ID first_id = Thread::UNASSIGNED_ID;
	bool was_main_thread = true;
	bool mutex_usable = false;

	StartupProbe() :
			rng(Math::global_rng) {
		first_id = Thread::get_caller_id();
		was_main_thread = Thread::is_main_thread();

		// The global mutex, directly and through the error reporter's handler list.
		lock_global_mutex();
		lock_global_mutex();
		unlock_global_mutex();
		unlock_global_mutex();
		ErrorHandlerList handler;
		handler.errfunc = _ignore_report;
		add_error_handler(&handler);
		remove_error_handler(&handler);
		mutex_usable = true;
	}

	~StartupProbe() {
		// Late at exit the global mutex still works.
		lock_global_mutex();
		lock_global_mutex();
		ErrorHandlerList handler;
		handler.errfunc = _ignore_report;
		add_error_handler(&handler);
		remove_error_handler(&handler);
		unlock_global_mutex();
		unlock_global_mutex();
		if (announce_exit_probe) {
			fputs("global mutex usable at exit\n", stderr);
			fflush(stderr);
		}
	}
};

StartupProbe startup_probe;

} // namespace

TEST(StartupGlobals, GlobalRandomGeneratorIsSeededBeforeMain) {
	uint64_t fields[4];
	memcpy(fields, &startup_probe.rng, sizeof(fields));
	EXPECT_EQ(fields[0], STARTUP_STATE);
	EXPECT_EQ(fields[1], STARTUP_INCREMENT);
	EXPECT_EQ(fields[2], STARTUP_SEED);
	EXPECT_EQ(fields[3], STARTUP_STREAM);

	RandomPCG rng = startup_probe.rng;
	for (uint32_t expected : STARTUP_DRAWS) {
		EXPECT_EQ(rng.rand(), expected);
	}
}

TEST(StartupGlobals, ThreadIdsAndMainFlagAreReadyBeforeMain) {
	EXPECT_EQ(startup_probe.first_id, Thread::ID(2)) << "the counter starts at 1; 0 and 1 are never drawn";
	EXPECT_FALSE(startup_probe.was_main_thread);

	// The flag is clear: this thread may take the main role, then gives it back.
	Thread::make_main_thread();
	EXPECT_EQ(Thread::get_caller_id(), Thread::MAIN_ID);
	Thread::release_main_thread();
	EXPECT_GT(Thread::get_caller_id(), startup_probe.first_id);
}

TEST(StartupGlobals, GlobalMutexWorksBeforeMainAndAtExit) {
	EXPECT_TRUE(startup_probe.mutex_usable);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
			{
				announce_exit_probe = true;
				exit(0);
			},
			testing::ExitedWithCode(0), "global mutex usable at exit");
}

namespace {

// Reachable to the end, so only the allocator's own check sees it.
StringName *kept_name = nullptr;

// The name records come from a page allocator built before main; at exit it
// frees its pages quietly when every record was returned, and reports the
// record type otherwise.
void _make_names_and_exit(bool p_keep_one) {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	{
		// More names than one page holds.
		std::vector<StringName> names;
		for (int i = 0; i < 5000; i++) {
			names.push_back(StringName(String::num_int64(i)));
		}
	}
	if (p_keep_one) {
		kept_name = new StringName("kept");
	}
	fflush(stderr);
	exit(StringName::_get_entry_count() == (p_keep_one ? 1u : 0u) ? 0 : 1);
}

} // namespace

TEST(StartupGlobals, NamePagesAreFreedQuietlyAtExit) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(_make_names_and_exit(false), testing::ExitedWithCode(0), "^$");
	EXPECT_EXIT(_make_names_and_exit(true), testing::ExitedWithCode(0), "Pages in use exist at exit in PagedAllocator: ");
}
