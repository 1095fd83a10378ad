#include "core/string/fuzzy_search.h"

#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string u8(const String &p_str) {
	return std::string(p_str.utf8().get_data());
}

String s8(const char *p_utf8) {
	return String::from_utf8(p_utf8);
}

Vector<String> targets_of(const std::vector<const char *> &p_texts) {
	Vector<String> ret;
	for (const char *text : p_texts) {
		ret.push_back(s8(text));
	}
	return ret;
}

std::vector<std::pair<int, int>> runs_of(const FuzzyTermHit &p_hit) {
	std::vector<std::pair<int, int>> ret;
	for (const Vector2i &run : p_hit.runs) {
		ret.emplace_back(run.x, run.y);
	}
	return ret;
}

std::vector<std::string> result_targets(const Vector<FuzzyMatchResult> &p_results) {
	std::vector<std::string> ret;
	for (const FuzzyMatchResult &r : p_results) {
		ret.push_back(u8(r.target));
	}
	return ret;
}

// Runs match_target the way search_all does for one target.
bool match_one(const FuzzyStringMatcher &p_matcher, const String &p_target, FuzzyMatchResult &r_result) {
	r_result = FuzzyMatchResult();
	r_result.source_index = 0;
	return p_matcher.match_target(p_target, r_result);
}

// ---- parsing ----

TEST(FuzzySearchParse, TermsAreSplitAtSpacesAndOrderedLongestFirst) {
	enum Mode {
		SMART,
		SENSITIVE,
		INSENSITIVE,
	};
	struct Case {
		const char *query;
		Mode mode;
		bool case_sensitive;
		std::vector<std::pair<std::string, int>> terms; // (text, query_index) in matching order
	};
	const Case cases[] = {
		{ "sc ma", SMART, false, { { "sc", 0 }, { "ma", 1 } } },
		{ "ma sc", SMART, false, { { "ma", 0 }, { "sc", 1 } } },
		{ "ab  scenes x", SMART, false, { { "scenes", 1 }, { "ab", 0 }, { "x", 2 } } },
		{ "", SMART, false, {} },
		{ "   ", SMART, false, {} },
		// Only U+0020 separates terms.
		{ "a\tb c", SMART, false, { { "a\tb", 0 }, { "c", 1 } } },
		// Smart case: one upper-case letter anywhere makes the search exact in case.
		{ "Main gd", SMART, true, { { "Main", 0 }, { "gd", 1 } } },
		{ "\xC3\x89t\xC3\xA9", SMART, true, { { "\xC3\x89t\xC3\xA9", 0 } } },
		{ "\xC3\xA9t\xC3\xA9 1", SMART, false, { { "\xC3\xA9t\xC3\xA9", 0 }, { "1", 1 } } },
		{ "Main GD", INSENSITIVE, false, { { "main", 0 }, { "gd", 1 } } },
		{ "main", SENSITIVE, true, { { "main", 0 } } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.query);
		FuzzyStringMatcher matcher;
		// Leftovers from an earlier query must go.
		matcher.parse_query("old terms here", true);
		if (c.mode == SMART) {
			matcher.parse_query(s8(c.query));
		} else {
			matcher.parse_query(s8(c.query), c.mode == SENSITIVE);
		}
		EXPECT_EQ(matcher.case_sensitive, c.case_sensitive);
		std::vector<std::pair<std::string, int>> got;
		for (const FuzzyQueryTerm &term : matcher.terms) {
			got.emplace_back(u8(term.text), term.query_index);
		}
		EXPECT_EQ(got, c.terms);
	}
}

// ---- placement primitives ----

TEST(FuzzySearchPlacement, SeparatorPositions) {
	const String target = s8("a/b\\c-d_e.f g");
	const std::vector<std::pair<int, bool>> cases = {
		{ -1, true }, { 0, false }, { 1, true }, { 3, true }, { 5, true }, { 7, true },
		{ 9, true }, { 11, false }, { 12, false }, { 13, true },
	};
	for (const auto &[index, expected] : cases) {
		EXPECT_EQ(is_separator_position(target, index), expected) << index;
	}
	EXPECT_TRUE(is_separator_position(String(), -1));
	EXPECT_TRUE(is_separator_position(String(), 0));
}

TEST(FuzzySearchPlacement, SubsequenceIsGreedyLeftmostAndCountsMisses) {
	struct Case {
		const char *term;
		const char *target;
		int offset;
		int budget;
		bool found;
		std::vector<std::pair<int, int>> runs;
		int matched;
		Vector2i span;
	};
	const Case cases[] = {
		{ "main", "res://scenes/main.tscn", 0, 2, true, { { 13, 4 } }, 4, Vector2i(13, 16) },
		{ "sc", "res://scenes/main.tscn", 0, 2, true, { { 2, 1 }, { 7, 1 } }, 2, Vector2i(2, 7) },
		{ "sc", "res://scenes/main.tscn", 3, 2, true, { { 6, 2 } }, 2, Vector2i(6, 7) },
		{ "main", "res://scenes/main.tscn", 14, 2, true, { { 14, 3 } }, 3, Vector2i(14, 16) },
		// A missed character does not break the run around it.
		{ "axb", "ab", 0, 1, true, { { 0, 2 } }, 2, Vector2i(0, 1) },
		// Budget spent: the third miss fails.
		{ "main", "res://scenes/main.tscn", 16, 2, false, {}, 0, Vector2i(-1, -1) },
		// Every character missing but within budget: success with no runs.
		{ "zz", "abc", 0, 2, true, {}, 0, Vector2i(-1, -1) },
		{ "zz", "abc", 0, 1, false, {}, 0, Vector2i(-1, -1) },
		// An offset past the end makes every character a miss.
		{ "ab", "ab", 5, 2, true, {}, 0, Vector2i(-1, -1) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.term) + " in " + c.target + " from " + std::to_string(c.offset));
		FuzzyQueryTerm term;
		term.query_index = 3;
		term.text = s8(c.term);
		FuzzyTermHit hit;
		const bool found = term.find_subsequence(hit, s8(c.target), c.offset, c.budget);
		EXPECT_EQ(found, c.found);
		EXPECT_EQ(hit.term_index, 3);
		EXPECT_EQ(hit.term_length, int(term.text.length()));
		if (c.found) {
			EXPECT_EQ(runs_of(hit), c.runs);
			EXPECT_EQ(hit.matched_count, c.matched);
			EXPECT_EQ(hit.get_misses(), int(term.text.length()) - c.matched);
			EXPECT_EQ(hit.span, c.span);
		}
	}
}

TEST(FuzzySearchPlacement, ExactFindsWholeTermOnly) {
	struct Case {
		const char *term;
		const char *target;
		int offset;
		int position; // -1: not found
	};
	const Case cases[] = {
		{ "main", "res://main/main.gd", 0, 6 },
		{ "main", "res://main/main.gd", 7, 11 },
		{ "mn", "main", 0, -1 },
		{ "ab", "ab", 2, -1 },
		{ "ab", "ab", 9, -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.term) + " in " + c.target);
		FuzzyQueryTerm term;
		term.text = s8(c.term);
		FuzzyTermHit hit;
		EXPECT_EQ(term.find_exact(hit, s8(c.target), c.offset), c.position != -1);
		EXPECT_EQ(hit.term_index, 0);
		if (c.position != -1) {
			EXPECT_EQ(runs_of(hit), (std::vector<std::pair<int, int>>{ { c.position, int(term.text.length()) } }));
			EXPECT_EQ(hit.get_misses(), 0);
		}
	}
}

TEST(FuzzySearchPlacement, AcceptanceRefusesOverlapsButAllowsGaps) {
	FuzzyMatchResult result;
	result.misses_left = 1;
	auto make_hit = [](int p_index, int p_start, int p_length, int p_term_length) {
		FuzzyTermHit hit;
		hit.term_index = p_index;
		hit.term_length = p_term_length;
		hit.add_run(p_start, p_length);
		return hit;
	};
	// Too many misses, no overlap.
	EXPECT_FALSE(result.can_accept(make_hit(0, 0, 1, 3)));
	EXPECT_TRUE(result.can_accept(make_hit(0, 0, 2, 3)));

	result.accept_hit(make_hit(0, 2, 2, 2)); // covers 2..3
	// With a single accepted hit, anything inside the covered span is refused.
	EXPECT_FALSE(result.can_accept(make_hit(1, 3, 1, 1)));
	EXPECT_TRUE(result.can_accept(make_hit(1, 4, 1, 1)));

	result.accept_hit(make_hit(1, 8, 2, 2)); // covers 2..9 now, gap at 4..7
	EXPECT_EQ(result.covered_span, Vector2i(2, 9));
	EXPECT_TRUE(result.can_accept(make_hit(2, 5, 2, 2)));
	EXPECT_FALSE(result.can_accept(make_hit(2, 3, 2, 2)));
	EXPECT_FALSE(result.can_accept(make_hit(2, 7, 2, 2)));

	// A hit without runs has an empty span and overlaps nothing.
	FuzzyTermHit empty;
	empty.term_index = 2;
	empty.term_length = 1;
	EXPECT_TRUE(result.can_accept(empty));
	EXPECT_FALSE(empty.overlaps(Vector2i(0, 100)));

	// Accepting spends misses.
	result.accept_hit(make_hit(2, 4, 1, 2));
	EXPECT_EQ(result.misses_left, 0);
	EXPECT_EQ(result.hits.size(), 3u);
}

TEST(FuzzySearchPlacement, OrderBonusFollowsQueryOrderOfFirstPositions) {
	struct Case {
		std::vector<std::pair<int, int>> hits; // (term_index, first position; -1 for no runs) in placing order
		int bonus;
	};
	const Case cases[] = {
		{ {}, 1 },
		{ { { 0, 5 } }, 1 },
		{ { { 1, 9 }, { 0, 2 } }, 1 },
		{ { { 0, 9 }, { 1, 2 } }, 0 },
		{ { { 0, 3 }, { 1, 3 }, { 2, 7 } }, 1 },
		{ { { 0, 0 }, { 1, -1 } }, 0 },
		{ { { 0, -1 }, { 1, 0 } }, 1 },
	};
	for (const Case &c : cases) {
		FuzzyMatchResult result;
		result.score = 10;
		for (const auto &[index, first] : c.hits) {
			FuzzyTermHit hit;
			hit.term_index = index;
			hit.term_length = 1;
			if (first >= 0) {
				hit.add_run(first, 1);
			}
			result.hits.push_back(hit);
		}
		result.apply_order_bonus();
		EXPECT_EQ(result.score, 10 + c.bonus) << c.hits.size();
	}
	// More terms than fit in the small table.
	FuzzyMatchResult many;
	for (int i = 0; i < 40; i++) {
		FuzzyTermHit hit;
		hit.term_index = 39 - i;
		hit.term_length = 1;
		hit.add_run(100 - i, 1);
		many.hits.push_back(hit);
	}
	many.apply_order_bonus();
	EXPECT_EQ(many.score, 1);
	many.hits[0].span = Vector2i(0, 0); // term 39 now starts first
	many.apply_order_bonus();
	EXPECT_EQ(many.score, 1);
}

// ---- scoring whole targets ----

TEST(FuzzySearchScore, TargetScores) {
	struct Case {
		const char *query;
		const char *target;
		int max_misses;
		bool subsequence;
		bool matches;
		int score;
		int last_slash;
	};
	const Case cases[] = {
		// One run of 4 after the last slash: 32 + 4 + 100, plus the order bonus.
		{ "main", "res://scenes/main.tscn", 2, true, true, 137, 12 },
		{ "sc ma", "res://scenes/main.tscn", 2, true, true, 221, 12 },
		{ "ma sc", "res://scenes/main.tscn", 2, true, true, 220, 12 },
		// Smart case keeps this case-insensitive; the case difference costs 3.
		{ "abc", "xAbC", 2, true, true, 120, -1 },
		// Case-sensitive compares the target with itself: no case penalty.
		{ "ABC", "xABC", 2, true, true, 123, -1 },
		{ "ABC", "xabc", 2, true, false, 0, -1 },
		// Lower-casing reaches past ASCII: 'été' finds 'ÉTÉ'.
		{ "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", 2, true, true, 18 + 4 + 100 - 3 + 1, -1 },
		{ "\xC3\xA9t\xC3\xA9", "x/\xC3\xA9t\xC3\xA9", 2, true, true, 18 + 4 + 100 + 1, 1 },
		{ "ab ab", "ab", 2, true, true, 72, -1 },
		{ "zz", "abc", 2, true, true, -39, -1 },
		// Only the solidus starts the file name; the reverse solidus still
		// earns the separator bonus.
		{ "main", "main/x", 2, true, true, 121, 4 },
		{ "main", "main\\x", 2, true, true, 137, -1 },
		// A run that starts on the last solidus is not in the file name.
		{ "/m", "a/m", 2, true, true, 4 + 4 + 100 + 1, 1 },
		// Misses beyond the budget fail the target; the budget is shared by all terms.
		{ "mxyz", "main", 2, true, false, 0, -1 },
		{ "mxyz", "main", 3, true, true, 2 - 60 + 4 + 1, -1 },
		{ "ax by", "ab", 1, true, false, 0, -1 },
		{ "ax by", "ab", 2, true, true, (2 + 4 - 20) * 2 + 1, -1 },
		// Exact matching never spends misses.
		{ "mn", "main", 2, false, false, 0, -1 },
		{ "mn", "main", 2, true, true, 2 + 4 + 2 + 4 + 1, -1 },
		{ "ain", "main", 2, false, true, 18 + 4 + 100 + 1, -1 },
		{ "mainx", "main", 2, false, false, 0, -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.query) + " in " + c.target);
		FuzzyStringMatcher matcher;
		matcher.max_misses = c.max_misses;
		matcher.subsequence_matching = c.subsequence;
		matcher.parse_query(s8(c.query));
		FuzzyMatchResult result;
		const bool matches = match_one(matcher, s8(c.target), result);
		EXPECT_EQ(matches, c.matches);
		EXPECT_EQ(result.last_slash, c.last_slash);
		if (c.matches) {
			EXPECT_EQ(result.score, c.score);
			EXPECT_EQ(result.hits.size(), matcher.terms.size());
			EXPECT_EQ(u8(result.target), c.target);
		}
	}
}

TEST(FuzzySearchScore, HitsKeepTheirRunsInPlacingOrder) {
	FuzzyStringMatcher matcher;
	matcher.parse_query("sc ma");
	FuzzyMatchResult result;
	ASSERT_TRUE(match_one(matcher, "res://scenes/main.tscn", result));
	ASSERT_EQ(result.hits.size(), 2u);
	// 'sc' keeps its first 108 (6..7) over the equal later one (19..20).
	EXPECT_EQ(result.hits[0].term_index, 0);
	EXPECT_EQ(result.hits[0].score, 108);
	EXPECT_EQ(runs_of(result.hits[0]), (std::vector<std::pair<int, int>>{ { 6, 2 } }));
	EXPECT_EQ(result.hits[1].term_index, 1);
	EXPECT_EQ(result.hits[1].score, 112);
	EXPECT_EQ(runs_of(result.hits[1]), (std::vector<std::pair<int, int>>{ { 13, 2 } }));
	EXPECT_EQ(result.covered_span, Vector2i(6, 14));
	EXPECT_EQ(result.misses_left, 2);

	// The longer term is placed first, whatever the query order.
	matcher.parse_query("m scenes");
	ASSERT_TRUE(match_one(matcher, "res://scenes/main.tscn", result));
	EXPECT_EQ(result.hits[0].term_index, 1);
	EXPECT_EQ(runs_of(result.hits[0]), (std::vector<std::pair<int, int>>{ { 6, 6 } }));
	EXPECT_EQ(result.hits[1].term_index, 0);
	EXPECT_EQ(runs_of(result.hits[1]), (std::vector<std::pair<int, int>>{ { 13, 1 } }));
}

TEST(FuzzySearchScore, StartOffsetSkipsThePrefix) {
	FuzzyStringMatcher matcher;
	matcher.parse_query("res");
	matcher.start_offset = 6;
	FuzzyMatchResult result;
	// The only occurrence lies before the offset: three misses.
	EXPECT_FALSE(match_one(matcher, "res://a.gd", result));
	ASSERT_TRUE(match_one(matcher, "res://res.gd", result));
	EXPECT_EQ(runs_of(result.hits[0]), (std::vector<std::pair<int, int>>{ { 6, 3 } }));
	EXPECT_EQ(result.score, 18 + 4 + 100 + 1);

	matcher.subsequence_matching = false;
	matcher.start_offset = 20;
	EXPECT_FALSE(match_one(matcher, "res://res.gd", result));
}

// ---- searching lists ----

class FuzzySearchAll : public testing::Test {
protected:
	FuzzyStringMatcher matcher;
	Vector<FuzzyMatchResult> results;
};

TEST_F(FuzzySearchAll, EmptyQueryKeepsEverythingOrderedByLengthThenCodePoint) {
	const Vector<String> targets = targets_of({ "bb", "a", "B", "a", "ccc", "ab" });
	for (const char *query : { "", "   " }) {
		matcher.parse_query(query);
		matcher.search_all(targets, results);
		EXPECT_EQ(result_targets(results), (std::vector<std::string>{ "B", "a", "a", "ab", "bb", "ccc" }));
		for (const FuzzyMatchResult &r : results) {
			EXPECT_EQ(r.score, 1);
			EXPECT_EQ(u8(targets[r.source_index]), u8(r.target));
		}
		EXPECT_EQ(results[0].source_index, 2);
		EXPECT_NE(results[1].source_index, results[2].source_index);
	}

	matcher.max_results = 3;
	matcher.search_all(targets, results);
	EXPECT_EQ(result_targets(results), (std::vector<std::string>{ "B", "a", "a" }));

	matcher.max_results = 0;
	matcher.search_all(targets, results);
	EXPECT_TRUE(results.is_empty());
}

TEST_F(FuzzySearchAll, CullDropsWeakMatches) {
	const Vector<String> targets = targets_of({ "ain.x", "res://scenes/main.tscn", "nothing" });
	matcher.parse_query("main");
	// 137 against 3: the cull score is capped at 30.
	matcher.search_all(targets, results);
	ASSERT_EQ(results.size(), 1);
	EXPECT_EQ(u8(results[0].target), "res://scenes/main.tscn");
	EXPECT_EQ(results[0].score, 137);
	EXPECT_EQ(results[0].source_index, 1);

	// All scores equal and negative: the cull score lies above them.
	matcher.parse_query("zz");
	matcher.search_all(targets_of({ "abc", "def" }), results);
	EXPECT_TRUE(results.is_empty());

	// The list is cleared even when nothing matches.
	matcher.parse_query("main");
	matcher.search_all(targets, results);
	matcher.max_misses = 0;
	matcher.parse_query("qqqq");
	matcher.search_all(targets, results);
	EXPECT_TRUE(results.is_empty());
}

TEST_F(FuzzySearchAll, SortAndCullThresholds) {
	struct Case {
		std::vector<int> scores;
		std::vector<int> kept; // in result order
	};
	const Case cases[] = {
		{ { 10, 9, 9 }, { 10 } },
		{ { 9, 10, 9, 10 }, { 10, 10 } },
		{ { -5, 0 }, { 0 } },
		// The maximum starts from 0, so all-negative scores keep only the best.
		{ { -7, -5 }, { -5 } },
		{ { 1, 1, 1 }, { 1, 1, 1 } },
		{ { 200, 40, 31, 29, 2 }, { 200, 40, 31 } },
	};
	for (const Case &c : cases) {
		Vector<FuzzyMatchResult> list;
		for (size_t i = 0; i < c.scores.size(); i++) {
			FuzzyMatchResult r;
			r.score = c.scores[i];
			r.target = "t";
			r.source_index = int32_t(i);
			list.push_back(r);
		}
		matcher.sort_and_cull(list);
		std::vector<int> kept;
		for (const FuzzyMatchResult &r : list) {
			kept.push_back(r.score);
			EXPECT_EQ(r.score, c.scores[r.source_index]);
		}
		EXPECT_EQ(kept, c.kept);
	}
}

TEST_F(FuzzySearchAll, CullBelowKeepsExactlyTheResultsAtOrAboveThreshold) {
	const std::vector<std::vector<int>> lists = {
		{}, { 0 }, { 5 }, { 0, 0, 0 }, { 5, 5, 5 }, { 0, 5 }, { 5, 0 }, { 0, 5, 0, 5 }, { 5, 0, 5, 0 },
		{ 0, 0, 5, 5 }, { 5, 5, 0, 0 }, { 0, 5, 5, 0, 0, 5, 0 },
	};
	for (const std::vector<int> &scores : lists) {
		Vector<FuzzyMatchResult> list;
		std::vector<int> expected;
		for (size_t i = 0; i < scores.size(); i++) {
			FuzzyMatchResult r;
			r.score = scores[i];
			r.source_index = int32_t(i);
			r.target = String::num_int64(int64_t(i));
			list.push_back(r);
			if (scores[i] >= 3) {
				expected.push_back(int(i));
			}
		}
		FuzzyStringMatcher::cull_below(list, 2.5f);
		std::vector<int> got;
		for (const FuzzyMatchResult &r : list) {
			EXPECT_EQ(r.score, scores[r.source_index]);
			EXPECT_EQ(u8(r.target), std::to_string(r.source_index));
			got.push_back(r.source_index);
		}
		std::sort(got.begin(), got.end());
		EXPECT_EQ(got, expected) << scores.size();
	}
}

TEST_F(FuzzySearchAll, PartialSortGivesTheSameBestAsAFullSort) {
	std::mt19937 rng(7);
	static const char *const parts[] = { "scenes", "main", "menu", "player", "enemy", "ui", "maps", "scripts", "items" };
	Vector<String> targets;
	for (int i = 0; i < 300; i++) {
		std::string path = "res://";
		const int depth = 1 + int(rng() % 3);
		for (int d = 0; d < depth; d++) {
			path += parts[rng() % 9];
			path += d + 1 < depth ? "/" : "";
		}
		path += '_';
		path += std::to_string(i);
		path += rng() % 2 ? ".tscn" : ".gd";
		targets.push_back(s8(path.c_str()));
	}
	matcher.start_offset = 6;
	matcher.parse_query("mn sc");
	matcher.max_results = 1000;
	matcher.search_all(targets, results);
	ASSERT_GT(results.size(), 20);
	for (int64_t i = 1; i < results.size(); i++) {
		const FuzzyMatchResult &a = results[i - 1];
		const FuzzyMatchResult &b = results[i];
		ASSERT_TRUE(a.score > b.score || (a.score == b.score && (a.target.length() < b.target.length() || (a.target.length() == b.target.length() && a.target < b.target)))) << i;
	}

	const std::vector<std::string> full = result_targets(results);
	matcher.max_results = 10;
	matcher.search_all(targets, results);
	EXPECT_EQ(result_targets(results), std::vector<std::string>(full.begin(), full.begin() + 10));
}

TEST_F(FuzzySearchAll, MatcherSearchesSeveralListsUnchanged) {
	matcher.parse_query("Ma");
	matcher.search_all(targets_of({ "Map.gd", "map.gd", "xMa" }), results);
	// Case-sensitive through smart case.
	EXPECT_EQ(result_targets(results), (std::vector<std::string>{ "xMa", "Map.gd" }));
	EXPECT_EQ(matcher.terms.size(), 1u);
	matcher.search_all(targets_of({ "Mars" }), results);
	EXPECT_EQ(result_targets(results), (std::vector<std::string>{ "Mars" }));
}

TEST_F(FuzzySearchAll, NegativeMaxResultsIsReported) {
	matcher.max_results = -1;
	matcher.parse_query("a");
	testing::internal::CaptureStderr();
	matcher.search_all(targets_of({ "a", "ab" }), results);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Condition \"max_results < 0\" is true."), std::string::npos) << err;
	EXPECT_TRUE(results.is_empty());
}

} // namespace
