#include "core/object/zvtype.h"

#include "core/os/memory.h"
#include "core/os/thread.h"

#include "object_test_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

namespace {

// A three-level chain of records built by hand: Root <- Mid <- Leaf.
class ZVTypeTest : public ObjectModelTest {
protected:
	ZVType *root = nullptr;
	ZVType *mid = nullptr;
	ZVType *leaf = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		root = memnew(ZVType(nullptr, StringName("ZRoot")));
		mid = memnew(ZVType(root, StringName("ZMid")));
		leaf = memnew(ZVType(mid, StringName("ZLeaf")));
		root->initialize();
	}
	void TearDown() override {
		memdelete(leaf);
		memdelete(mid);
		memdelete(root);
		ObjectModelTest::TearDown();
	}

	static std::string capture_error(const std::function<void()> &p_action) {
		testing::internal::CaptureStderr();
		p_action();
		return testing::internal::GetCapturedStderr();
	}
};

TEST_F(ZVTypeTest, NameHierarchyAndSuperType) {
	const Vector<StringName> &names = leaf->get_name_hierarchy();
	ASSERT_EQ(names.size(), 3);
	EXPECT_EQ(names[0], StringName("ZLeaf"));
	EXPECT_EQ(names[1], StringName("ZMid"));
	EXPECT_EQ(names[2], StringName("ZRoot"));
	EXPECT_EQ(leaf->get_super_type(), mid);
	EXPECT_EQ(leaf->get_super_type_name(), StringName("ZMid"));
	EXPECT_TRUE(root->get_super_type_name().is_empty());
	EXPECT_EQ(leaf->get_init_state(), ZVType::InitState::UNINITIALIZED);
}

TEST_F(ZVTypeTest, InitializeStates) {
	EXPECT_EQ(root->get_init_state(), ZVType::InitState::MUTABLE);
	mid->initialize();
	EXPECT_EQ(root->get_init_state(), ZVType::InitState::IMMUTABLE);
	EXPECT_EQ(mid->get_init_state(), ZVType::InitState::MUTABLE);

	const std::string err = capture_error([this]() { mid->initialize(); });
	EXPECT_NE(err.find("Condition \"init_state != InitState::UNINITIALIZED\" is true."), std::string::npos) << err;
	EXPECT_EQ(mid->get_init_state(), ZVType::InitState::MUTABLE);

	// A record frozen before its own initialisation can never be opened.
	ZVType other_child(leaf, StringName("ZOther"));
	other_child.initialize();
	EXPECT_EQ(leaf->get_init_state(), ZVType::InitState::IMMUTABLE);
	const std::string err2 = capture_error([this]() { leaf->initialize(); });
	EXPECT_NE(err2.find("init_state != InitState::UNINITIALIZED"), std::string::npos) << err2;
}

TEST_F(ZVTypeTest, ConstantsInheritAndOverride) {
	root->bind_integer_constant(StringName(), "A", 1);
	root->bind_integer_constant(StringName(), "B", 2);
	mid->initialize();
	mid->bind_integer_constant(StringName(), "A", 10); // Redeclaring an inherited name is allowed.

	EXPECT_EQ(mid->get_constant_map(false)["A"], 10);
	EXPECT_EQ(mid->get_constant_map(false)["B"], 2);
	EXPECT_EQ(mid->get_constant_map(true).size(), 1u);
	EXPECT_EQ(root->get_constant_map(false)["A"], 1);

	// The same name twice in one class is refused; the first value stays.
	const std::string err = capture_error([this]() { mid->bind_integer_constant(StringName(), "A", 99); });
	EXPECT_NE(err.find("Class 'ZMid' already has constant 'A'."), std::string::npos) << err;
	EXPECT_EQ(mid->get_constant_map(false)["A"], 10);

	// The root is frozen now that a subclass initialised.
	const std::string err2 = capture_error([this]() { root->bind_integer_constant(StringName(), "C", 3); });
	EXPECT_NE(err2.find("Condition \"init_state != InitState::MUTABLE\" is true."), std::string::npos) << err2;
	EXPECT_FALSE(root->get_constant_map(false).has("C"));

	// Uninitialised records accept nothing either.
	const std::string err3 = capture_error([this]() { leaf->bind_integer_constant(StringName(), "D", 4); });
	EXPECT_NE(err3.find("init_state != InitState::MUTABLE"), std::string::npos) << err3;
}

TEST_F(ZVTypeTest, EnumsAreOwnedPerClass) {
	root->bind_integer_constant("Mode", "MODE_A", 0);
	root->bind_integer_constant("Mode", "MODE_B", 1);
	mid->initialize();
	// Extending an inherited enum makes a new enum holding only this class's constants.
	mid->bind_integer_constant("Mode", "MODE_C", 2);

	const ZVType::Enum *root_mode = root->get_enum_map(false)["Mode"];
	const ZVType::Enum *mid_mode = mid->get_enum_map(false)["Mode"];
	ASSERT_NE(root_mode, nullptr);
	ASSERT_NE(mid_mode, nullptr);
	EXPECT_NE(root_mode, mid_mode);
	EXPECT_EQ(root_mode->values.size(), 2u);
	EXPECT_EQ(mid_mode->values.size(), 1u);

	EXPECT_EQ(mid->get_integer_constant_enum("MODE_C", false), mid_mode);
	EXPECT_EQ(mid->get_integer_constant_enum("MODE_C", true), mid_mode);
	EXPECT_EQ(mid->get_integer_constant_enum("MODE_A", false), nullptr);
	EXPECT_EQ(root->get_integer_constant_enum("MODE_A", false), root_mode);
	// The constants themselves are still inherited.
	EXPECT_EQ(mid->get_constant_map(false)["MODE_A"], 0);
}

TEST_F(ZVTypeTest, EnumNameAfterDotAndBitfieldOfLastConstant) {
	root->bind_integer_constant("ZRoot.Flags", "FLAG_X", 1, true);
	root->bind_integer_constant("Flags", "FLAG_Y", 2, false);
	root->bind_integer_constant(StringName(), "LOOSE", 7);

	const AHashMap<StringName, const ZVType::Enum *> &enums = root->get_enum_map(true);
	ASSERT_EQ(enums.size(), 1u);
	const ZVType::Enum *flags = enums["Flags"];
	ASSERT_NE(flags, nullptr);
	EXPECT_EQ(flags->name, StringName("Flags"));
	EXPECT_EQ(flags->values.size(), 2u);
	EXPECT_FALSE(flags->is_bitfield);
	EXPECT_EQ(root->get_integer_constant_enum("LOOSE", false), nullptr);
}

TEST_F(ZVTypeTest, AdditionsOnlyFromMainThread) {
	ASSERT_TRUE(Thread::is_main_thread());
	std::string err;
	std::thread worker([&]() {
		testing::internal::CaptureStderr();
		root->bind_integer_constant(StringName(), "FROM_WORKER", 1);
		err = testing::internal::GetCapturedStderr();
	});
	worker.join();
	EXPECT_NE(err.find("Condition \"!Thread::is_main_thread()\" is true."), std::string::npos) << err;
	EXPECT_FALSE(root->get_constant_map(false).has("FROM_WORKER"));
}

} // namespace
