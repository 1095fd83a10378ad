#include "core/templates/bin_sorted_array.h"

#include "container_test_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Item {
	int id = 0;
};

// Records every index hook call and keeps each item's latest index.
class TrackedBins : public BinSortedArray<Item> {
public:
	std::vector<std::pair<int, uint64_t>> log;
	std::vector<uint64_t> index_of;

protected:
	void _update_idx(Item &p_item, uint64_t p_idx) override {
		log.push_back({ p_item.id, p_idx });
		if (index_of.size() <= size_t(p_item.id)) {
			index_of.resize(p_item.id + 1, ~uint64_t(0));
		}
		index_of[p_item.id] = p_idx;
	}
};

class BinSortedArrayTest : public ContainerTest {
protected:
	// Built inside the memory check, so it sees them give everything back.
	std::optional<PagedArrayPool<Item>> pool;
	std::optional<TrackedBins> bins;
	static constexpr int A = 1;
	static constexpr int B = 2;

	void SetUp() override {
		ContainerTest::SetUp();
		// Small pages so a few dozen items already span several.
		pool.emplace(4);
		bins.emplace();
		bins->set_page_pool(&*pool);
	}
	void TearDown() override {
		bins.reset();
		pool.reset();
		ContainerTest::TearDown();
	}
	uint64_t insert(int p_id, uint64_t p_bin) {
		Item item{ p_id };
		return bins->insert(item, p_bin);
	}
	// (start, size) of every bin, from bin 0 up.
	std::vector<std::pair<int, int>> layout() {
		std::vector<std::pair<int, int>> out;
		for (int b = 0; b < bins->get_bin_count(); b++) {
			out.push_back({ bins->get_bin_start(b), bins->get_bin_size(b) });
		}
		return out;
	}
	using Log = std::vector<std::pair<int, uint64_t>>;
	using Layout = std::vector<std::pair<int, int>>;
};

TEST_F(BinSortedArrayTest, InsertIntoHigherBinOpensEmptyBinsBelow) {
	EXPECT_EQ(insert(A, 0), 0u);
	bins->log.clear();
	EXPECT_EQ(insert(B, 2), 0u);

	EXPECT_EQ(bins->log, (Log{ { B, 1 }, { A, 1 }, { B, 0 } }));
	EXPECT_EQ((*bins)[0].id, B);
	EXPECT_EQ((*bins)[1].id, A);
	// bin_ends [1, 0, 0]: bin 1 is empty and starts where bin 0 does.
	EXPECT_EQ(layout(), (Layout{ { 1, 1 }, { 1, 0 }, { 0, 1 } }));

	// Down through two top bins that each held only B: no swap, no hook.
	bins->log.clear();
	EXPECT_EQ(bins->move(0, 0), 0u);
	EXPECT_TRUE(bins->log.empty());
	EXPECT_EQ(layout(), (Layout{ { 0, 2 } }));
	EXPECT_EQ((*bins)[0].id, B);
	EXPECT_EQ((*bins)[1].id, A);
	EXPECT_TRUE(reports.empty());
}

TEST_F(BinSortedArrayTest, MovingDownTradesPlacesWithTheBinsLastItem) {
	insert(A, 1);
	insert(B, 1);
	EXPECT_EQ(layout(), (Layout{ { 2, 0 }, { 0, 2 } }));
	ASSERT_EQ((*bins)[0].id, A);

	bins->log.clear();
	EXPECT_EQ(bins->move(0, 0), 1u);
	EXPECT_EQ(bins->log, (Log{ { B, 0 }, { A, 1 } }));
	EXPECT_EQ(layout(), (Layout{ { 1, 1 }, { 0, 1 } }));

	// Already there: index back, nothing moves.
	bins->log.clear();
	EXPECT_EQ(bins->move(1, 0), 1u);
	EXPECT_EQ(bins->move(0, 1), 0u);
	EXPECT_TRUE(bins->log.empty());
}

TEST_F(BinSortedArrayTest, RemovingTheOnlyItemEmptiesTheBins) {
	insert(A, 3);
	EXPECT_EQ(bins->get_bin_count(), 4);
	bins->remove_at(0);
	EXPECT_EQ(bins->get_bin_count(), 0);
	EXPECT_TRUE(reports.empty());
	// And the array starts over cleanly.
	EXPECT_EQ(insert(B, 0), 0u);
	EXPECT_EQ(layout(), (Layout{ { 0, 1 } }));
}

TEST_F(BinSortedArrayTest, BadIndexOrBinIsReportedAndChangesNothing) {
	insert(A, 0);
	insert(B, 1);
	bins->log.clear();

	EXPECT_EQ(bins->move(2, 1), ~uint64_t(0));
	bins->remove_at(2);
	EXPECT_EQ(bins->get_bin_size(bins->get_bin_count()), 0);
	EXPECT_EQ(bins->get_bin_start(bins->get_bin_count()), -1);

	ASSERT_EQ(reports.size(), 4u);
	EXPECT_EQ(reports[0].error, "Index p_idx = 2 is out of bounds (array.size() = 2).");
	EXPECT_EQ(reports[0].function, "move");
	EXPECT_TRUE(reports[0].file.ends_with("core/templates/bin_sorted_array.h")) << reports[0].file;
	EXPECT_EQ(reports[1].error, "Index p_idx = 2 is out of bounds (array.size() = 2).");
	EXPECT_EQ(reports[1].function, "remove_at");
	EXPECT_EQ(reports[2].error, "Condition \"p_bin >= get_bin_count()\" is true. Returning: 0");
	EXPECT_EQ(reports[3].error, "Condition \"p_bin >= get_bin_count()\" is true. Returning: ~0U");

	EXPECT_TRUE(bins->log.empty());
	EXPECT_EQ(layout(), (Layout{ { 1, 1 }, { 0, 1 } }));

	// On an empty array every bin is out of range.
	bins->reset();
	reports.clear();
	EXPECT_EQ(bins->get_bin_count(), 0);
	EXPECT_EQ(bins->get_bin_size(0), 0);
	EXPECT_EQ(bins->move(0, 1), ~uint64_t(0));
	EXPECT_EQ(reports.size(), 2u);
}

// Random inserts, moves and removals across a few pages, checked after every
// step against a plain model: bins contiguous from the highest down, every
// item told its current index, bin starts and sizes matching.
TEST_F(BinSortedArrayTest, RandomOperationsKeepBinsContiguousAndIndicesReported) {
	std::mt19937 rng(12345);
	std::vector<int> bin_of; // by item id; -1 once removed
	std::vector<int> live;
	const int max_bin = 6;

	auto check = [&](int p_step) {
		ASSERT_EQ(int(bins->get_bin_count() == 0 ? 0 : 1), int(!live.empty())) << p_step;
		int prev_bin = max_bin + 1;
		std::vector<int> counts(max_bin + 1, 0);
		int top = 0;
		for (size_t i = 0; i < live.size(); i++) {
			const int id = (*bins)[i].id;
			ASSERT_EQ(bins->index_of[id], i) << "step " << p_step;
			ASSERT_LE(bin_of[id], prev_bin) << "step " << p_step;
			prev_bin = bin_of[id];
			counts[bin_of[id]]++;
			top = std::max(top, bin_of[id]);
		}
		if (live.empty()) {
			return;
		}
		ASSERT_EQ(bins->get_bin_count(), top + 1) << "step " << p_step;
		int start = 0;
		for (int b = top; b >= 0; b--) {
			ASSERT_EQ(bins->get_bin_size(b), counts[b]) << "step " << p_step << " bin " << b;
			ASSERT_EQ(bins->get_bin_start(b), start) << "step " << p_step << " bin " << b;
			start += counts[b];
		}
	};

	for (int step = 0; step < 3000; step++) {
		const int op = int(rng() % 10);
		if (live.empty() || op < 4) {
			const int id = int(bin_of.size());
			const int bin = int(rng() % (max_bin + 1));
			bin_of.push_back(bin);
			live.push_back(id);
			const uint64_t idx = insert(id, bin);
			ASSERT_EQ(bins->index_of[id], idx);
		} else if (op < 8) {
			const int id = live[rng() % live.size()];
			const int bin = int(rng() % (max_bin + 1));
			const int from = bin_of[id];
			bins->log.clear();
			const uint64_t idx = bins->move(bins->index_of[id], bin);
			bin_of[id] = bin;
			ASSERT_EQ(bins->index_of[id], idx);
			// One swap (two hook calls) per bin crossed at most.
			ASSERT_LE(bins->log.size(), size_t(2 * std::abs(bin - from)));
		} else {
			const size_t k = rng() % live.size();
			const int id = live[k];
			bins->remove_at(bins->index_of[id]);
			bin_of[id] = -1;
			live.erase(live.begin() + k);
		}
		check(step);
		if (HasFatalFailure()) {
			return;
		}
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(BinSortedArrayTest, PagesGoBackToTheSharedPool) {
	TrackedBins other;
	other.set_page_pool(&*pool);
	for (int i = 0; i < 20; i++) {
		insert(i, i % 3);
	}
	const Item kept = (*bins)[5];
	const Item *address = &(*bins)[5];
	for (int i = 0; i < 20; i++) {
		insert(100 + i, 0); // Growth never moves existing items.
	}
	EXPECT_EQ(&(*bins)[5], address);
	EXPECT_EQ((*bins)[5].id, kept.id);
	bins->reset();
	// The other array reuses the pages the first gave back.
	for (int i = 0; i < 40; i++) {
		Item item{ i };
		other.insert(item, 0);
	}
	EXPECT_EQ(other.get_bin_size(0), 40);
	other.reset();
}

} // namespace
