#include "core/error/error_macros.h"

#include "core/config/project_settings.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

#include "../object/object_test_fixture.h"
#include "../os/headless_test_os.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

class PhysicsInterpolationWarning : public ObjectModelTest {
protected:
	TestOS *os = nullptr;
	ErrorHandlerList handler;
	bool saved_ready = false;
	// Reports since the last call of warn(); a handler records them without
	// redirecting the output streams, which would be slow over thousands of calls.
	static inline std::string received;

	static void _record(void *, const char *, const char *, int, const char *p_error, const char *, bool, ErrorHandlerType) {
		received += p_error;
	}

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		os = memnew(TestOS);
		// The rate limit is process-wide: each test starts its clock well past
		// any limit an earlier test left.
		static uint64_t next_start_sec = 1000;
		os->ticks_usec = next_start_sec * 1000 * 1000;
		next_start_sec += 1000;
		saved_ready = os_printing_ready;
		os_printing_ready = true;
		handler.errfunc = _record;
		add_error_handler(&handler);
	}
	void TearDown() override {
		remove_error_handler(&handler);
		os_printing_ready = saved_ready;
		memdelete(os);
		ObjectModelTest::TearDown();
	}

	static std::string warn(uint64_t p_id, const char *p_text) {
		received.clear();
		_physics_interpolation_warning("move", "scene/node.cpp", 7, p_id, p_text);
		return received;
	}

	// Calls until a warning comes out (the countdown may be anywhere after
	// earlier tests); returns it, or empty after more calls than a period.
	static std::string first_warning(uint64_t p_id, const char *p_text) {
		for (int i = 0; i <= 2048; i++) {
			const std::string report = warn(p_id, p_text);
			if (!report.empty()) {
				return report;
			}
		}
		return std::string();
	}
};

TEST_F(PhysicsInterpolationWarning, OncePerPeriodAndTimeLimit) {
	const std::string report = first_warning(UINT64_MAX, "Moved outside the physics step");
	EXPECT_NE(report.find("[Physics interpolation] Moved outside the physics step (possibly benign)."), std::string::npos) << report;

	// The next 2048 calls include the one that reaches the time check, which
	// the 15 second limit stops.
	for (int i = 0; i < 2048; i++) {
		ASSERT_EQ(warn(UINT64_MAX, "again"), "") << i;
	}
	// Once the limit has passed, the waiting call goes through at once.
	os->ticks_usec += uint64_t(15) * 1000 * 1000;
	const std::string later = warn(0, nullptr);
	EXPECT_NE(later.find("[Physics interpolation] :  (possibly benign)."), std::string::npos) << later;

	// An object that is not a node in a scene tree is unknown.
	os->ticks_usec += uint64_t(15) * 1000 * 1000;
	const std::string object = first_warning(42, "Teleported");
	EXPECT_NE(object.find("[Physics interpolation] Teleported: \"unknown\" (possibly benign)."), std::string::npos) << object;
}

TEST_F(PhysicsInterpolationWarning, SettingSilencesButStillConsumesThePeriod) {
	ProjectSettings *settings = memnew(ProjectSettings);
	settings->set_setting("debug/settings/physics_interpolation/enable_warnings", false);
	for (int i = 0; i <= 2048; i++) {
		ASSERT_EQ(warn(UINT64_MAX, "quiet"), "") << i;
	}
	memdelete(settings);
	// The silenced period still set the time limit.
	for (int i = 0; i < 2048; i++) {
		ASSERT_EQ(warn(UINT64_MAX, "still quiet"), "") << i;
	}
	os->ticks_usec += uint64_t(16) * 1000 * 1000;
	EXPECT_NE(first_warning(UINT64_MAX, "loud").find("loud"), std::string::npos);
}

} // namespace
