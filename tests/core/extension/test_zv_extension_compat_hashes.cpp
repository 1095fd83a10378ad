// The table of legacy method hashes: exact-class lookups, row order, the
// unsigned form of hashes, and the check against the class database.

#include "core/extension/zv_extension_compat_hashes.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"
#include "tests/core/object/object_test_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

class CompatHashesTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		VEDorodivazIpecialCompatHashes::initialize();
	}
	void TearDown() override {
		VEDorodivazIpecialCompatHashes::finalize();
		ObjectModelTest::TearDown();
	}
};

TEST_F(CompatHashesTest, CurrentHashIsFoundOnlyForTheExactClassMethodAndLegacyHash) {
	struct Case {
		const char *class_name;
		const char *method;
		uint32_t legacy;
		bool found;
		uint32_t current;
	};
	const Case cases[] = {
		{ "AESContext", "start", 3167574919u, true, 3122411423u },
		{ "AStar2D", "add_point", 3370185124u, true, 4074201818u },
		{ "AStar3D", "add_point", 2920922839u, true, 1038703438u },
		// Same method name in another class keeps its own rows.
		{ "AStar3D", "add_point", 3370185124u, false, 0 },
		// Two methods of one class may share a pair of hashes.
		{ "AStar2D", "disconnect_points", 3785370599u, true, 3710494224u },
		// Two legacy hashes of one method lead to different current hashes.
		{ "Font", "find_variation", 1222433716u, true, 3344325384u },
		{ "Font", "find_variation", 1149405976u, true, 1851767612u },
		{ "Font", "find_variation", 3344325384u, false, 0 },
		// Rows do not apply to derived or unknown classes.
		{ "Node2D", "draw_line", 3370185124u, false, 0 },
		{ "OS", "alert_missing", 233059325u, false, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.class_name) + "::" + c.method);
		uint32_t current = 77;
		EXPECT_EQ(VEDorodivazIpecialCompatHashes::get_current_hash(c.class_name, c.method, c.legacy, &current), c.found);
		EXPECT_EQ(current, c.found ? c.current : 77u);
	}
}

TEST_F(CompatHashesTest, LegacyHashesAreAppendedInRowOrderAsUnsignedValues) {
	Array hashes;
	hashes.push_back(int64_t(1));
	EXPECT_TRUE(VEDorodivazIpecialCompatHashes::get_legacy_hashes("DisplayServer", "global_menu_add_item", hashes, false));
	ASSERT_EQ(hashes.size(), 3);
	// Appended after what the caller put there.
	EXPECT_EQ(hashes[0], Variant(int64_t(1)));
	EXPECT_EQ(hashes[1], Variant(int64_t(3415468211u)));
	EXPECT_EQ(hashes[2], Variant(int64_t(3401266716u)));

	Array aes;
	EXPECT_TRUE(VEDorodivazIpecialCompatHashes::get_legacy_hashes("AESContext", "start", aes, false));
	ASSERT_EQ(aes.size(), 1);
	EXPECT_EQ(int64_t(aes[0]), int64_t(3167574919u));

	Array none;
	EXPECT_FALSE(VEDorodivazIpecialCompatHashes::get_legacy_hashes("AESContext", "finish", none, false));
	EXPECT_FALSE(VEDorodivazIpecialCompatHashes::get_legacy_hashes("NoSuchClass", "start", none, false));
	EXPECT_TRUE(none.is_empty());
}

TEST_F(CompatHashesTest, CheckedLookupSkipsAndReportsRowsWithoutACurrentBind) {
	// Font is not a class of the core, so neither of its rows has a current
	// bind and both fail the check.
	Array hashes;
	const std::string reports = capture_reports([&]() {
		EXPECT_FALSE(VEDorodivazIpecialCompatHashes::get_legacy_hashes("Font", "find_variation", hashes, true));
	});
	EXPECT_TRUE(hashes.is_empty());
	EXPECT_NE(reports.find("Compatibility hash 1222433716 for Font::find_variation() mapped to non-existent hash 3344325384 in zvextension_special_compat_hashes."), std::string::npos) << reports;
	EXPECT_NE(reports.find("Compatibility hash 1149405976 for Font::find_variation() mapped to non-existent hash 1851767612 in zvextension_special_compat_hashes."), std::string::npos) << reports;
	// The table itself is untouched by the check.
	EXPECT_TRUE(VEDorodivazIpecialCompatHashes::get_legacy_hashes("Font", "find_variation", hashes, false));
}

TEST_F(CompatHashesTest, FinalizeEmptiesTheTableAndMayRunTwice) {
	EXPECT_EQ(VEDorodivazIpecialCompatHashes::get_row_count("DisplayServer"), 2u);
	VEDorodivazIpecialCompatHashes::finalize();
	VEDorodivazIpecialCompatHashes::finalize();
	uint32_t current = 0;
	Array hashes;
	EXPECT_FALSE(VEDorodivazIpecialCompatHashes::get_current_hash("AESContext", "start", 3167574919u, &current));
	EXPECT_FALSE(VEDorodivazIpecialCompatHashes::get_legacy_hashes("DisplayServer", "global_menu_add_item", hashes, false));
	EXPECT_EQ(VEDorodivazIpecialCompatHashes::get_row_count("DisplayServer"), 0u);
}
