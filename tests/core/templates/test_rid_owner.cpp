#include "core/templates/rid_owner.h"

#include "container_test_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class RIDAllocTest : public ContainerTest {
protected:
	// The reports' printed texts, in order.
	std::vector<std::string> texts() const {
		std::vector<std::string> out;
		for (const RecordedReport &r : reports) {
			out.push_back(r.text());
		}
		return out;
	}
};

// Counts live instances, so tests see exactly which objects were built and destroyed.
struct Tracked {
	static inline int alive = 0;
	int value = 0;
	Tracked() { alive++; }
	Tracked(const Tracked &p_other) :
			value(p_other.value) { alive++; }
	explicit Tracked(int p_value) :
			value(p_value) { alive++; }
	~Tracked() { alive--; }
};

uint32_t expected_validator(uint64_t p_id) {
	return uint32_t(p_id % 2147483647) + 1;
}

std::vector<uint64_t> ids_of(const List<RID> &p_list) {
	std::vector<uint64_t> out;
	for (const RID &rid : p_list) {
		out.push_back(rid.get_id());
	}
	return out;
}

TEST_F(RIDAllocTest, CounterIsSharedAndValidatorsComeFromIt) {
	RID_Alloc<int> alloc;
	const uint64_t before = RID_AllocBase::generate_id();
	EXPECT_GE(before, 2u);

	const RID a = alloc.create_rid(10);
	const RID b = alloc.create_rid(11);
	const RID c = alloc.create_rid(12);
	EXPECT_EQ(a.get_local_index(), 0u);
	EXPECT_EQ(b.get_local_index(), 1u);
	EXPECT_EQ(c.get_local_index(), 2u);
	EXPECT_EQ(a.get_validator(), expected_validator(before + 1));
	EXPECT_EQ(b.get_validator(), expected_validator(before + 2));
	EXPECT_EQ(RID_AllocBase::generate_id(), before + 4);

	ASSERT_NE(alloc.get_or_null(b), nullptr);
	EXPECT_EQ(*alloc.get_or_null(b), 11);
	for (const RID &r : { a, b, c }) {
		alloc.free(r);
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(RIDAllocTest, FreedIndexIsReusedWithNewValidatorAndStaleRidIsRejected) {
	RID_Alloc<Tracked> alloc;
	const RID a = alloc.create_rid(Tracked(1));
	const RID b = alloc.create_rid(Tracked(2));
	EXPECT_EQ(Tracked::alive, 2);

	alloc.free(a);
	EXPECT_EQ(Tracked::alive, 1);
	const RID reused = alloc.create_rid(Tracked(3));
	EXPECT_EQ(reused.get_local_index(), a.get_local_index());
	EXPECT_NE(reused.get_validator(), a.get_validator());

	// The stale handle yields nothing, silently; freeing it is reported bare.
	EXPECT_EQ(alloc.get_or_null(a), nullptr);
	EXPECT_TRUE(reports.empty());
	alloc.free(a);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Method/function failed.");
	EXPECT_EQ(reports[0].message, "");
	EXPECT_EQ(reports[0].function, "free");
	EXPECT_TRUE(reports[0].file.ends_with("core/templates/rid_owner.h")) << reports[0].file;

	EXPECT_EQ(alloc.get_or_null(reused)->value, 3);
	EXPECT_EQ(alloc.get_or_null(b)->value, 2);

	// Last freed, first reused.
	alloc.free(b);
	alloc.free(reused);
	EXPECT_EQ(alloc.create_rid(Tracked(4)).get_local_index(), reused.get_local_index());
	EXPECT_EQ(alloc.create_rid(Tracked(5)).get_local_index(), b.get_local_index());
	EXPECT_EQ(alloc.create_rid(Tracked(6)).get_local_index(), 2u);
	List<RID> all;
	alloc.list_rids(&all);
	for (const RID &r : all) {
		alloc.free(r);
	}
	EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(RIDAllocTest, DoubleFreeIsReportedAndChangesNothing) {
	RID_Alloc<int> alloc;
	const RID a = alloc.create_rid(1);
	const RID b = alloc.create_rid(2);
	alloc.free(a);
	alloc.free(a);
	EXPECT_EQ(texts(), std::vector<std::string>{ "Attempted to free an uninitialized or invalid RID" });
	EXPECT_EQ(reports[0].error, "Method/function failed.");
	// The free list was not touched: the next allocation takes a's index once, then a fresh one.
	const RID c = alloc.create_rid(3);
	const RID d = alloc.create_rid(4);
	EXPECT_EQ(c.get_local_index(), 0u);
	EXPECT_EQ(d.get_local_index(), 2u);
	for (const RID &r : { b, c, d }) {
		alloc.free(r);
	}
}

TEST_F(RIDAllocTest, ReservedRidCannotBeUsedOrFreedUntilInitialized) {
	RID_Alloc<Tracked> alloc;
	const RID r = alloc._allocate_rid();
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(Tracked::alive, 0);

	EXPECT_EQ(alloc.get_or_null(r), nullptr);
	EXPECT_TRUE(alloc.contains_rid(r));
	alloc.free(r);
	EXPECT_EQ(texts(), (std::vector<std::string>{ "Attempting to use an uninitialized RID", "Attempted to free an uninitialized or invalid RID" }));
	EXPECT_EQ(reports[0].error, "Method/function failed. Returning: nullptr");
	EXPECT_EQ(reports[0].function, "get_or_null");

	// A reserved slot is listed with the mark bit in its validator half.
	List<RID> listed;
	alloc.list_rids(&listed);
	EXPECT_EQ(ids_of(listed), std::vector<uint64_t>{ r.get_id() | (uint64_t(0x80000000) << 32) });

	reports.clear();
	alloc.initialize_rid(r, Tracked(7));
	EXPECT_TRUE(reports.empty());
	ASSERT_NE(alloc.get_or_null(r), nullptr);
	EXPECT_EQ(alloc.get_or_null(r)->value, 7);
	alloc.free(r);
	EXPECT_EQ(Tracked::alive, 0);
	EXPECT_FALSE(alloc.contains_rid(r));
}

TEST_F(RIDAllocTest, InitializingTwiceOrWithWrongRidConstructsNothing) {
	RID_Alloc<Tracked> alloc;
	const RID r = alloc._allocate_rid();
	const RID wrong = RID::from_uint64(uint64_t(r.get_local_index()) | (uint64_t(r.get_validator() ^ 1) << 32));
	alloc.initialize_rid(wrong, Tracked(1));
	EXPECT_EQ(Tracked::alive, 0);
	EXPECT_EQ(texts(), (std::vector<std::string>{ "Attempting to initialize the wrong RID", "Parameter \"mem\" is null." }));
	EXPECT_EQ(reports[1].function, "initialize_rid");

	reports.clear();
	alloc.initialize_rid(r, Tracked(2));
	alloc.initialize_rid(r, Tracked(3));
	EXPECT_EQ(texts(), (std::vector<std::string>{ "Initializing already initialized RID", "Parameter \"mem\" is null." }));
	EXPECT_EQ(Tracked::alive, 1);
	EXPECT_EQ(alloc.get_or_null(r)->value, 2);
	alloc.free(r);
	EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(RIDAllocTest, NullAndOutOfRangeRids) {
	RID_Alloc<int> alloc;
	const RID far = RID::from_uint64((uint64_t(5) << 32) | 1000000);
	// Before any chunk exists, and after one does.
	for (bool allocated : { false, true }) {
		RID live;
		if (allocated) {
			live = alloc.create_rid(1);
		}
		reports.clear();
		EXPECT_EQ(alloc.get_or_null(RID()), nullptr);
		EXPECT_EQ(alloc.get_or_null(far), nullptr);
		EXPECT_FALSE(alloc.contains_rid(RID()));
		EXPECT_FALSE(alloc.contains_rid(far));
		EXPECT_TRUE(reports.empty());

		alloc.free(RID());
		alloc.free(far);
		ASSERT_EQ(reports.size(), 2u);
		for (const RecordedReport &r : reports) {
			EXPECT_EQ(r.error, "Method/function failed.");
			EXPECT_EQ(r.message, "");
		}
		if (allocated) {
			alloc.free(live);
		}
	}
}

TEST_F(RIDAllocTest, WrongOwnerRidYieldsNothing) {
	RID_Alloc<int> first;
	RID_Alloc<int> second;
	const RID a = first.create_rid(1);
	const RID b = second.create_rid(2);
	// Same index, validators from one counter: never equal.
	ASSERT_EQ(a.get_local_index(), b.get_local_index());
	EXPECT_EQ(second.get_or_null(a), nullptr);
	EXPECT_FALSE(second.contains_rid(a));
	EXPECT_TRUE(reports.empty());
	second.free(a);
	EXPECT_EQ(reports.size(), 1u);
	EXPECT_EQ(*second.get_or_null(b), 2);
	first.free(a);
	second.free(b);
}

TEST_F(RIDAllocTest, ObjectsKeepTheirAddressAcrossManyChunks) {
	// 4 ints a chunk: 1000 objects span 250 chunks and as many table growths.
	RID_Alloc<int> alloc(16);
	std::vector<RID> rids;
	std::vector<int *> addresses;
	for (int i = 0; i < 1000; i++) {
		rids.push_back(alloc.create_rid(i));
		addresses.push_back(alloc.get_or_null(rids.back()));
		EXPECT_EQ(rids.back().get_local_index(), uint32_t(i));
	}
	for (int i = 0; i < 1000; i++) {
		ASSERT_EQ(alloc.get_or_null(rids[i]), addresses[i]);
		ASSERT_EQ(*addresses[i], i);
	}
	for (const RID &r : rids) {
		alloc.free(r);
	}
}

TEST_F(RIDAllocTest, ListSkipsFreedSlotsInIndexOrder) {
	RID_Alloc<int, true> alloc;
	const RID a = alloc.create_rid(1);
	const RID b = alloc.create_rid(2);
	const RID c = alloc.create_rid(3);
	alloc.free(b);
	List<RID> listed;
	alloc.list_rids(&listed);
	EXPECT_EQ(ids_of(listed), (std::vector<uint64_t>{ a.get_id(), c.get_id() }));
	alloc.free(a);
	alloc.free(c);
}

TEST_F(RIDAllocTest, LeakReportCountsReservedButDestroysOnlyLiveObjects) {
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	{
		RID_Alloc<Tracked> alloc;
		alloc.set_type_name("Tracked");
		alloc.create_rid(Tracked(1));
		alloc._allocate_rid();
		alloc.create_rid(Tracked(2));
		alloc.free(alloc.create_rid(Tracked(3)));
		EXPECT_EQ(Tracked::alive, 2);
	}
	const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
	EXPECT_NE(out.find("ERROR: 3 RID allocations of type 'Tracked' were leaked at exit.\n"), std::string::npos) << out;
	EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(RIDAllocTest, LeakReportFallsBackToTheStoredTypeName) {
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	{
		RID_Alloc<Tracked> alloc;
		alloc.create_rid();
	}
	const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
	EXPECT_NE(out.find("ERROR: 1 RID allocations of type '"), std::string::npos) << out;
	EXPECT_NE(out.find("Tracked"), std::string::npos) << out;
	EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(RIDAllocTest, NoLeakLineWhenEverythingWasFreed) {
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	{
		RID_Alloc<int, true> alloc;
		alloc.free(alloc.create_rid(1));
	}
	const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
	EXPECT_EQ(out, "");
}

TEST_F(RIDAllocTest, SynchronisedElementLimitWithDefaults) {
	RID_Alloc<int *, true> alloc;
	std::vector<RID> rids;
	rids.reserve(270336);
	for (int i = 0; i < 270336; i++) {
		rids.push_back(alloc.create_rid(nullptr));
	}
	EXPECT_TRUE(reports.empty());
	EXPECT_EQ(rids.back().get_local_index(), 270335u);

	EXPECT_TRUE(alloc._allocate_rid().is_null());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Method/function failed. Returning: RID()");
	EXPECT_EQ(reports[0].message, "Element limit reached.");
	EXPECT_EQ(reports[0].function, "_allocate_rid");

	reports.clear();
	EXPECT_TRUE(alloc.create_rid(nullptr).is_null());
	EXPECT_EQ(texts(), (std::vector<std::string>{ "Element limit reached.", "Parameter \"mem\" is null." }));

	// A freed slot makes room again.
	alloc.free(rids[100]);
	rids[100] = alloc.create_rid(nullptr);
	EXPECT_EQ(rids[100].get_local_index(), 100u);
	for (const RID &r : rids) {
		alloc.free(r);
	}
}

TEST_F(RIDAllocTest, SynchronisedElementLimitNamesTheType) {
	// 8 pointers a chunk, 16 / 8 + 1 = 3 chunks.
	RID_Alloc<int *, true> alloc(64, 16);
	alloc.set_type_name("Body");
	std::vector<RID> rids;
	for (int i = 0; i < 24; i++) {
		rids.push_back(alloc.create_rid(nullptr));
	}
	EXPECT_TRUE(reports.empty());
	EXPECT_TRUE(alloc._allocate_rid().is_null());
	EXPECT_EQ(texts(), std::vector<std::string>{ "Element limit for RID of type 'Body' reached." });
	for (const RID &r : rids) {
		alloc.free(r);
	}
}

TEST_F(RIDAllocTest, UnsynchronisedHasNoElementLimit) {
	RID_Alloc<int *> alloc(64, 16);
	std::vector<RID> rids;
	for (int i = 0; i < 100; i++) {
		rids.push_back(alloc.create_rid(nullptr));
	}
	EXPECT_TRUE(reports.empty());
	for (const RID &r : rids) {
		alloc.free(r);
	}
}

TEST_F(RIDAllocTest, PtrOwnerHandsOutThePointerAndReplaces) {
	RID_PtrOwner<Tracked, true> owner;
	Tracked *first = memnew(Tracked(1));
	Tracked *second = memnew(Tracked(2));
	const RID r = owner.create_rid(first);
	EXPECT_EQ(owner.get_or_null(r), first);
	owner.replace(r, second);
	EXPECT_EQ(owner.get_or_null(r), second);

	owner.free(r);
	EXPECT_EQ(Tracked::alive, 2); // The objects are the owner's to delete.
	EXPECT_EQ(owner.get_or_null(r), nullptr);
	owner.replace(r, first);
	EXPECT_EQ(texts(), std::vector<std::string>{ "Parameter \"ptr\" is null." });
	EXPECT_EQ(reports[0].function, "replace");
	memdelete(first);
	memdelete(second);
}

TEST_F(RIDAllocTest, OwnerStoresObjects) {
	RID_Owner<Tracked> owner;
	const RID r = owner._allocate_rid();
	owner.initialize_rid(r, Tracked(9));
	EXPECT_EQ(owner.get_or_null(r)->value, 9);
	EXPECT_TRUE(owner.contains_rid(r));
	owner.free(r);
	EXPECT_EQ(Tracked::alive, 0);
}

// Eight threads allocate, look up and free on one synchronised allocator
// with small chunks, so chunks are added while other threads read.
TEST_F(RIDAllocTest, ThreadSafeAllocationLookupAndFree) {
	constexpr int THREADS = 8;
	constexpr int PER_THREAD = 4000;
	RID_Alloc<uint64_t, true> alloc(256, THREADS * PER_THREAD); // 32 a chunk.
	std::vector<std::vector<RID>> kept(THREADS);
	std::atomic<int> failures{ 0 };

	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			std::vector<RID> &mine = kept[t];
			for (int i = 0; i < PER_THREAD; i++) {
				const uint64_t tag = (uint64_t(t) << 32) | uint64_t(i);
				const RID r = alloc.create_rid(tag);
				mine.push_back(r);
				// Every third one is freed again at once, feeding the free list.
				if (i % 3 == 2) {
					const RID victim = mine[mine.size() - 2];
					alloc.free(victim);
					mine.erase(mine.end() - 2);
				}
				// Look up everything this thread still holds now and then.
				if (i % 500 == 499) {
					for (const RID &own : mine) {
						const uint64_t *v = alloc.get_or_null(own);
						if (v == nullptr || (*v >> 32) != uint64_t(t)) {
							failures++;
						}
					}
				}
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(failures.load(), 0);
	EXPECT_TRUE(reports.empty());

	std::vector<uint64_t> expected;
	std::vector<uint32_t> indices;
	for (int t = 0; t < THREADS; t++) {
		for (const RID &r : kept[t]) {
			expected.push_back(r.get_id());
			indices.push_back(r.get_local_index());
			ASSERT_NE(alloc.get_or_null(r), nullptr);
			EXPECT_EQ(*alloc.get_or_null(r) >> 32, uint64_t(t));
		}
	}
	// No index handed out twice, and the allocator holds exactly what the threads kept.
	std::sort(indices.begin(), indices.end());
	EXPECT_EQ(std::adjacent_find(indices.begin(), indices.end()), indices.end());
	List<RID> listed;
	alloc.list_rids(&listed);
	std::vector<uint64_t> listed_ids = ids_of(listed);
	std::sort(expected.begin(), expected.end());
	std::sort(listed_ids.begin(), listed_ids.end());
	EXPECT_EQ(listed_ids, expected);

	// Free everything concurrently.
	threads.clear();
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			for (const RID &r : kept[t]) {
				alloc.free(r);
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_TRUE(reports.empty());
	listed.clear();
	alloc.list_rids(&listed);
	EXPECT_EQ(listed.size(), 0);
}

} // namespace
