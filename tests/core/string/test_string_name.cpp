#include "core/string/string_name.h"

#include "core/string/print_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

constexpr const char *STRING_NAME_FILE = "core/string/string_name.cpp";

struct Report {
	std::string function;
	std::string file;
	std::string error;
	std::string message;
};

// Makes sure the name table exists, records every report, and checks that
// each test leaves the table with as many entries as it found.
class StringNameTest : public testing::Test {
protected:
	std::vector<Report> reports;
	ErrorHandlerList record;
	bool saved_ready = false;
	uint32_t entries_before = 0;

	static void _record(void *p_userdata, const char *p_function, const char *p_file, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
		static_cast<StringNameTest *>(p_userdata)->reports.push_back({ p_function, p_file, p_error, p_message });
	}

	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		entries_before = StringName::_get_entry_count();
		saved_ready = os_printing_ready;
		os_printing_ready = true;
		record.errfunc = _record;
		record.userdata = this;
		add_error_handler(&record);
	}
	void TearDown() override {
		remove_error_handler(&record);
		os_printing_ready = saved_ready;
		if (StringName::is_configured()) {
			EXPECT_EQ(StringName::_get_entry_count(), entries_before) << "entries left in the name table";
		}
	}
};

// Texts whose hashes share their low 16 bits, so they land in one chain.
std::vector<String> bucket_mates(size_t p_count) {
	std::unordered_map<uint32_t, std::vector<String>> by_bucket;
	for (int64_t i = 0;; i++) {
		const String text = "chain_" + String::num_int64(i);
		std::vector<String> &mates = by_bucket[text.hash() & StringName::STRING_TABLE_MASK];
		mates.push_back(text);
		if (mates.size() == p_count) {
			return mates;
		}
	}
}

// All threads wait until the last one arrives; reusable. (std::barrier
// never wakes its waiters on the Windows runtime.)
class ThreadBarrier {
	std::mutex mutex;
	std::condition_variable cv;
	const int count;
	int waiting = 0;
	uint64_t generation = 0;

public:
	explicit ThreadBarrier(int p_count) :
			count(p_count) {}

	void arrive_and_wait() {
		std::unique_lock<std::mutex> lock(mutex);
		const uint64_t gen = generation;
		if (++waiting == count) {
			waiting = 0;
			generation++;
			cv.notify_all();
			return;
		}
		cv.wait(lock, [&]() { return generation != gen; });
	}
};

// The table lives for the whole process, so tests that tear it down run in
// a child process: a fresh run of the test that stops with the body's verdict.
#define EXPECT_IN_CHILD(m_body)                                          \
	GTEST_FLAG_SET(death_test_style, "threadsafe");                      \
	EXPECT_EXIT(                                                         \
			{                                                            \
				const bool ok = (m_body)();                              \
				fflush(stdout);                                          \
				fflush(stderr);                                          \
				std::_Exit(ok ? 0 : 1);                                  \
			},                                                           \
			testing::ExitedWithCode(0), "")

// ---------------------------------------------------------------------------
// Interning.

TEST_F(StringNameTest, EmptyTextsGiveTheEmptyNameWithoutEntry) {
	const StringName names[] = { StringName(), StringName(String()), StringName(""), StringName((const char *)nullptr), StringName(String(""), true) };
	for (const StringName &name : names) {
		EXPECT_TRUE(name.is_empty());
		EXPECT_EQ(name._get_data(), nullptr);
		EXPECT_EQ(name.hash(), 5381u);
		EXPECT_EQ(name.length(), 0);
		EXPECT_TRUE(name == String());
		EXPECT_TRUE(name == "");
		EXPECT_FALSE(name == "x");
		EXPECT_EQ(String(name), String());
		EXPECT_EQ(name, StringName());
	}
	EXPECT_EQ(StringName::get_empty_hash(), 5381u);
	EXPECT_EQ(StringName::_get_entry_count(), entries_before);
}

TEST_F(StringNameTest, SameTextSharesOneEntryAndCountsHolders) {
	StringName a("alpha");
	StringName b(String("alpha"));
	ASSERT_NE(a._get_data(), nullptr);
	EXPECT_EQ(a._get_data(), b._get_data());
	EXPECT_TRUE(a == b);
	EXPECT_EQ(a._get_data()->refcount.load(), 2u);
	EXPECT_EQ(a._get_data()->static_refs.load(), 0u);
	EXPECT_EQ(a._get_data()->lookups, 0u);
	EXPECT_EQ(StringName::_get_entry_count(), entries_before + 1);

	StringName c("alpha", true);
	EXPECT_EQ(c._get_data(), a._get_data());
	EXPECT_EQ(a._get_data()->refcount.load(), 3u);
	EXPECT_EQ(a._get_data()->static_refs.load(), 1u);

	StringName other("beta");
	EXPECT_NE(other._get_data(), a._get_data());
	EXPECT_TRUE(other != a);

	// The static holder goes early here, which the table reports when the
	// entry's last reference goes.
	c.unref();
	b.unref();
	EXPECT_TRUE(reports.empty());
	a.unref();
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].message, "BUG: Unreferenced static string to 0: alpha");
	EXPECT_EQ(reports[0].function, "unref");
	EXPECT_EQ(reports[0].file, STRING_NAME_FILE);
	EXPECT_TRUE(a.is_empty());
}

TEST_F(StringNameTest, EntryHoldsTextAndItsStringHash) {
	const StringName name("a");
	EXPECT_EQ(name.hash(), 177670u);
	EXPECT_EQ(name._get_data()->hash, String("a").hash());
	EXPECT_EQ(String(name), String("a"));
	EXPECT_EQ(name.length(), 1);

	// Interning a String shares its buffer instead of copying the text.
	const String text = "shared_buffer_text";
	const StringName from_string(text);
	EXPECT_EQ(from_string._get_data()->text.ptr(), text.ptr());
}

TEST_F(StringNameTest, CStringsAreLatinOne) {
	const StringName from_string(String("abc"));
	const StringName from_cstring("abc");
	EXPECT_EQ(from_string._get_data(), from_cstring._get_data());

	// The two UTF-8 bytes of U+00E9 are two Latin-1 code points.
	const StringName bytes("\xC3\xA9");
	ASSERT_EQ(bytes.length(), 2);
	EXPECT_EQ(bytes[0], char32_t(0xC3));
	EXPECT_EQ(bytes[1], char32_t(0xA9));
	const StringName e_acute(String(U"\u00E9"));
	EXPECT_NE(bytes, e_acute);

	// A single byte above 127 is the same code point as from a String.
	EXPECT_EQ(StringName("\xE9"), e_acute);
	EXPECT_EQ(StringName("\xE9").hash(), String(U"\u00E9").hash());
}

TEST_F(StringNameTest, ChainedEntriesStayFindableWhenOneIsReleased) {
	const std::vector<String> texts = bucket_mates(3);
	// Interned in order, so the chain runs 2 (head), 1 (middle), 0 (tail).
	const struct {
		size_t released;
		const char *position;
	} cases[] = { { 2, "head" }, { 1, "middle" }, { 0, "tail" } };

	for (const auto &c : cases) {
		SCOPED_TRACE(c.position);
		std::vector<StringName> held;
		for (const String &text : texts) {
			held.emplace_back(text);
		}
		EXPECT_EQ(held[2]._get_data()->next, held[1]._get_data());
		EXPECT_EQ(held[1]._get_data()->next, held[0]._get_data());

		held[c.released].unref();
		EXPECT_EQ(StringName::_get_entry_count(), entries_before + 2);

		for (size_t i = 0; i < texts.size(); i++) {
			if (i == c.released) {
				continue;
			}
			const StringName again(texts[i]);
			EXPECT_EQ(again._get_data(), held[i]._get_data());
			EXPECT_EQ(again._get_data()->refcount.load(), 2u);
			// Links on both sides of every remaining entry agree.
			const StringName::_Data *d = again._get_data();
			if (d->prev) {
				EXPECT_EQ(d->prev->next, d);
			}
			if (d->next) {
				EXPECT_EQ(d->next->prev, d);
			}
		}
	}
}

TEST_F(StringNameTest, LastReleaseFreesTheEntry) {
	StringName name("gamma");
	const uint32_t with_entry = StringName::_get_entry_count();
	EXPECT_EQ(with_entry, entries_before + 1);
	name.unref();
	EXPECT_EQ(StringName::_get_entry_count(), entries_before);

	const StringName again("gamma");
	EXPECT_EQ(again._get_data()->refcount.load(), 1u);
}

// ---------------------------------------------------------------------------
// Copies and assignment.

TEST_F(StringNameTest, CopiesAndAssignmentsShareAndReleaseEntries) {
	StringName a("delta");
	const StringName::_Data *entry = a._get_data();

	StringName copy(a);
	EXPECT_EQ(copy._get_data(), entry);
	EXPECT_EQ(entry->refcount.load(), 2u);

	copy = copy;
	copy = a;
	EXPECT_EQ(entry->refcount.load(), 2u);

	StringName other("epsilon");
	const StringName::_Data *other_entry = other._get_data();
	copy = other;
	EXPECT_EQ(entry->refcount.load(), 1u);
	EXPECT_EQ(other_entry->refcount.load(), 2u);

	copy = StringName();
	EXPECT_TRUE(copy.is_empty());
	EXPECT_EQ(other_entry->refcount.load(), 1u);

	StringName moved(std::move(a));
	EXPECT_TRUE(a.is_empty());
	EXPECT_EQ(moved._get_data(), entry);
	EXPECT_EQ(entry->refcount.load(), 1u);

	// A copy never counts as a lookup.
	EXPECT_EQ(entry->lookups, 0u);
	EXPECT_TRUE(reports.empty());
}

// ---------------------------------------------------------------------------
// Comparisons and access.

TEST_F(StringNameTest, ComparesWithTextsOnEitherSide) {
	const StringName name("node");
	const StringName empty;
	const struct {
		const StringName &name;
		const char *text;
		bool equal;
	} cases[] = {
		{ name, "node", true },
		{ name, "nod", false },
		{ name, "nodes", false },
		{ name, "", false },
		{ empty, "", true },
		{ empty, "node", false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		const String text = c.text;
		EXPECT_EQ(c.name == text, c.equal);
		EXPECT_EQ(text == c.name, c.equal);
		EXPECT_EQ(c.name != text, !c.equal);
		EXPECT_EQ(text != c.name, !c.equal);
		EXPECT_EQ(c.name == c.text, c.equal);
		EXPECT_EQ(c.text == c.name, c.equal);
		EXPECT_EQ(c.name != c.text, !c.equal);
		EXPECT_EQ(c.text != c.name, !c.equal);
	}
}

TEST_F(StringNameTest, IndexReadsCodePointsAndTwoZerosPastTheEnd) {
	const StringName name("abc");
	EXPECT_EQ(name[0], U'a');
	EXPECT_EQ(name[2], U'c');
	EXPECT_EQ(name[3], 0u);
	EXPECT_EQ(name[4], 0u);
}

TEST_F(StringNameTest, AlphCompareOrdersByText) {
	const struct {
		const char *l;
		const char *r;
		bool less;
	} cases[] = {
		{ "a", "b", true },
		{ "b", "a", false },
		{ "ab", "abc", true },
		{ "abc", "ab", false },
		{ "", "a", true },
		{ "a", "", false },
		{ "", "", false },
		{ "same", "same", false },
		{ "Z", "a", true },
		{ "\xE9", "z", false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.l) + " < " + c.r);
		EXPECT_EQ(StringName::AlphCompare::compare(StringName(c.l), StringName(c.r)), c.less);
	}
}

TEST_F(StringNameTest, SecondSetupIsRefusedAndKeepsTheTable) {
	const StringName held("zeta");
	StringName::setup();
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"configured\" is true.");
	EXPECT_EQ(reports[0].function, "setup");
	EXPECT_EQ(StringName("zeta")._get_data(), held._get_data());
}

using StringNameDeathTest = StringNameTest;

TEST_F(StringNameDeathTest, IndexOutsideTheTextIsFatal) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH((void)StringName()[0], "FATAL: Index p_index = 0 is out of bounds \\(0 = 0\\)\\.");
	EXPECT_DEATH((void)StringName("abc")[5], "FATAL: Index p_index = 5 is out of bounds \\(size\\(\\) = 4\\)\\.");
}

// ---------------------------------------------------------------------------
// Threads.

TEST_F(StringNameTest, EightThreadsInternSameAndDifferentNames) {
	constexpr int THREADS = 8;
	constexpr int ROUNDS = 300;
	constexpr int SHARED = 24;
	constexpr int PHASE_EVERY = 25;

	std::vector<String> shared_texts;
	std::vector<std::string> shared_cstrings;
	for (int k = 0; k < SHARED; k++) {
		shared_cstrings.push_back("shared_" + std::to_string(k));
		shared_texts.push_back(String(shared_cstrings.back().c_str()));
	}
	// Half of the shared names are held here throughout, so their entries
	// must stay the same; the other half come and go with the threads.
	std::vector<StringName> anchors;
	for (int k = 0; k < SHARED / 2; k++) {
		anchors.emplace_back(shared_texts[k]);
	}

	ThreadBarrier sync(THREADS);
	std::vector<const StringName::_Data *> seen(THREADS);
	std::atomic<int> failures{ 0 };

	auto worker = [&](int p_thread) {
		for (int r = 0; r < ROUNDS; r++) {
			for (int k = 0; k < SHARED; k++) {
				const StringName from_string(shared_texts[k]);
				const StringName from_cstring(shared_cstrings[k].c_str());
				if (from_string != from_cstring || from_string != shared_texts[k]) {
					failures++;
				}
				if (k < SHARED / 2 && from_string._get_data() != anchors[k]._get_data()) {
					failures++;
				}
			}
			const String own_text = "own_" + String::num_int64(p_thread) + "_" + String::num_int64(r % 16);
			const StringName own(own_text);
			const StringName own_again(own_text);
			if (own != own_again || own != own_text) {
				failures++;
			}

			if (r % PHASE_EVERY == 0) {
				// Every thread holds the same fresh name at once: one entry.
				const StringName phase("phase_" + String::num_int64(r));
				seen[p_thread] = phase._get_data();
				sync.arrive_and_wait();
				for (int t = 0; t < THREADS; t++) {
					if (seen[t] != phase._get_data()) {
						failures++;
					}
				}
				sync.arrive_and_wait();
			}
		}
	};

	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back(worker, t);
	}
	for (std::thread &th : threads) {
		th.join();
	}

	EXPECT_EQ(failures.load(), 0);
	for (int k = 0; k < SHARED / 2; k++) {
		EXPECT_EQ(anchors[k]._get_data()->refcount.load(), 1u);
	}
	anchors.clear();
	// Every reference went away with its holder: no entry is left behind.
	EXPECT_EQ(StringName::_get_entry_count(), entries_before);
	EXPECT_TRUE(reports.empty());
}

// ---------------------------------------------------------------------------
// Cleanup and its exit reports.

TEST_F(StringNameDeathTest, CleanupReportsUnclaimedNamesInVerboseModeAndFreesAll) {
	EXPECT_IN_CHILD(([this]() {
		_print_verbose_enabled = true;

		// Left to cleanup on purpose, as globals and statics would be.
		// One call site makes its name once and hands out the same one after.
		const auto site = []() -> const StringName & { return SNAME("static_only"); };
		const StringName &static_only = site();
		EXPECT_EQ(&site(), &static_only);
		EXPECT_EQ(static_only._get_data()->refcount.load(), 1u);
		EXPECT_EQ(static_only._get_data()->static_refs.load(), 1u);
		auto *plain = new StringName("plain_holder");
		auto *mixed_static = new StringName("mixed", true);
		auto *mixed_plain = new StringName("mixed");

		// Orphan lines come in table order.
		std::vector<std::pair<uint32_t, std::string>> orphans = {
			{ StringName("plain_holder").hash() & StringName::STRING_TABLE_MASK, "Orphan StringName: plain_holder (static: 0, total: 1)\n" },
			{ StringName("mixed").hash() & StringName::STRING_TABLE_MASK, "Orphan StringName: mixed (static: 1, total: 2)\n" },
		};
		std::sort(orphans.begin(), orphans.end());
		std::string expected;
		for (const auto &o : orphans) {
			expected += o.second;
		}
		expected += "StringName: 2 unclaimed string names at exit.\n";

		testing::internal::CaptureStdout();
		StringName::cleanup();
		fflush(stdout);
		const std::string out = testing::internal::GetCapturedStdout();
		EXPECT_EQ(out, expected);
		EXPECT_FALSE(StringName::is_configured());
		EXPECT_EQ(StringName::_get_entry_count(), 0u);

		// Held names are stale now: releasing them does nothing and says nothing.
		reports.clear();
		delete plain;
		delete mixed_static;
		delete mixed_plain;
		EXPECT_TRUE(reports.empty());

		const StringName late("late");
		EXPECT_TRUE(late.is_empty());
		const StringName late_copy(static_only);
		EXPECT_TRUE(late_copy.is_empty());
		EXPECT_EQ(reports.size(), 2u);
		for (const Report &r : reports) {
			EXPECT_EQ(r.error, "Condition \"!configured\" is true.");
			EXPECT_EQ(r.function, "StringName");
		}
		EXPECT_EQ(reports[0].file, STRING_NAME_FILE);
		return !HasFailure();
	}));
}

TEST_F(StringNameDeathTest, CleanupRanksNamesByLookups) {
	EXPECT_IN_CHILD(([this]() {
		StringName::debug_ranking = true;
		_print_verbose_enabled = true;
		{
			const StringName once("once");
			EXPECT_EQ(once._get_data()->refcount.load(), 2u);
			EXPECT_EQ(once._get_data()->static_refs.load(), 1u);

			std::vector<StringName> held;
			for (int i = 0; i < 4; i++) {
				held.emplace_back("thrice");
			}
			for (int i = 0; i < 7; i++) {
				held.emplace_back(String("many"));
			}
			// Copies are not lookups.
			const std::vector<StringName> copies = held;
			EXPECT_EQ(held[0]._get_data()->lookups, 3u);
			EXPECT_EQ(held[4]._get_data()->lookups, 6u);
		}
		// Every holder is gone, yet the entries live on until cleanup.
		EXPECT_EQ(StringName::_get_entry_count(), 3u);

		testing::internal::CaptureStdout();
		StringName::cleanup();
		fflush(stdout);
		const std::string out = testing::internal::GetCapturedStdout();
		EXPECT_EQ(out,
				"\nStringName reference ranking (from most to least referenced):\n\n"
				"1: many - 6\n"
				"2: thrice - 3\n"
				"3: once - 0\n"
				"\nOut of 3 StringNames, 1 StringNames were never referenced during this run (0 times) (33.33%).\n"
				"Out of 3 StringNames, 1 StringNames were rarely referenced during this run (1-4 times) (33.33%).\n");
		EXPECT_EQ(StringName::_get_entry_count(), 0u);
		return !HasFailure();
	}));
}

} // namespace
