#include "core/math/static_raycaster.h"

#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

namespace {

class StaticRaycasterTest : public ObjectModelTest {};

// Stands in for the ray-casting module's implementation.
class TestRaycaster : public StaticRaycaster {
	ZVCLASS(TestRaycaster, StaticRaycaster);

public:
	static inline int made = 0;
	static StaticRaycaster *make() {
		made++;
		return memnew(TestRaycaster);
	}
	static void install() { create_function = &TestRaycaster::make; }
	static void uninstall() { create_function = nullptr; }
};

TEST_F(StaticRaycasterTest, NullWithoutModuleAndTheModulesObjectWithIt) {
	testing::internal::CaptureStderr();
	EXPECT_TRUE(StaticRaycaster::create().is_null());
	EXPECT_TRUE(testing::internal::GetCapturedStderr().empty());

	TestRaycaster::install();
	Ref<StaticRaycaster> caster = StaticRaycaster::create();
	TestRaycaster::uninstall();
	ASSERT_TRUE(caster.is_valid());
	EXPECT_EQ(TestRaycaster::made, 1);
	EXPECT_EQ(caster->get_reference_count(), 1); // The caller is its only holder.
	EXPECT_NE(Object::cast_to<TestRaycaster>(caster.ptr()), nullptr);
}

} // namespace
