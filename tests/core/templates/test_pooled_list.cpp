#include "core/templates/pooled_list.h"

#include "tests/core/math/math_report_recorder.h"

#include <cstdint>

namespace {

class PooledListTest : public MathReportTest {
protected:
	struct Record {
		int value = 0;
	};
	PooledList<Record> pool;
};

TEST_F(PooledListTest, ReusesLastFreedIdFirstWithoutClearing) {
	uint32_t ids[4];
	for (uint32_t i = 0; i < 4; i++) {
		pool.request(ids[i])->value = int(i) + 10;
		EXPECT_EQ(ids[i], i);
	}
	pool.free(1);
	pool.free(3);
	EXPECT_EQ(pool.used_size(), 2u);

	uint32_t id;
	Record *record = pool.request(id);
	EXPECT_EQ(id, 3u);
	EXPECT_EQ(record->value, 13) << "a reused record keeps its old contents";
	pool.request(id);
	EXPECT_EQ(id, 1u);
	pool.request(id);
	EXPECT_EQ(id, 4u);
	EXPECT_EQ(pool.used_size(), 5u);
	EXPECT_EQ(pool.size(), 5u);
	EXPECT_TRUE(reports.empty());
}

TEST_F(PooledListTest, BadFreesReportAndChangeNothing) {
	uint32_t id;
	pool.request(id);
	pool.free(7);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "free");
	EXPECT_EQ(reports[0].error, "Index p_id = 7 is out of bounds (list.size() = 1).");
	EXPECT_EQ(pool.used_size(), 1u);

	pool.free(id);
	pool.free(id); // Freed twice: the used count is already 0.
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[1].function, "free");
	EXPECT_EQ(reports[1].error, "Condition \"!_used_size\" is true.");
	EXPECT_EQ(reports[1].message, "_used_size has become out of sync, have you double freed an item?");
	EXPECT_EQ(pool.used_size(), 0u);
	EXPECT_EQ(pool.free_count(), 1u);
}

} // namespace
