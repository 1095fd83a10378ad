#pragma once

// Fuzzy matching for search fields: ranks candidate strings against a short
// typed query. Each space-separated term of the query is placed in a
// candidate as an exact substring or, by default, as a subsequence with a few
// characters allowed to go unmatched. Placements score by their runs of
// consecutive matched characters; the candidates that place every term are
// culled against a threshold drawn from the score distribution, sorted and
// cut to a maximum count. Results keep the matched runs for highlighting.
//
// Positions are code-point indices into the candidate. A span is a
// Vector2i(first, last), both inclusive, empty when first < 0 or last <
// first (written (-1, -1)); a run is a Vector2i(start, length).

#include "core/math/vector2i.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

struct FuzzyTermHit;

// True just before the first character (-1), just past the last one
// (p_index == length), and on any of / \ - _ . in between. Asked only about
// positions from -1 to the length.
bool is_separator_position(const String &p_target, int32_t p_index);

// One term of a parsed query.
struct FuzzyQueryTerm {
	// Position among the query's terms, in the order they were typed.
	int32_t query_index = 0;
	// Lower-cased unless the matcher is case-sensitive.
	String text;

	// The first occurrence of the whole term at or after p_offset; never misses.
	bool find_exact(FuzzyTermHit &r_hit, const String &p_target, int32_t p_offset) const;
	// Greedy, leftmost: each term character at its first occurrence after the
	// previous found one. A character not found costs one from p_miss_budget;
	// fails once the budget goes negative.
	bool find_subsequence(FuzzyTermHit &r_hit, const String &p_target, int32_t p_offset, int32_t p_miss_budget) const;
};

// One placement of a term in a target.
struct FuzzyTermHit {
	// Term characters found in the target.
	int32_t matched_count = 0;
	int32_t term_length = 0;
	// query_index of the placed term; -1 while the hit holds no placement.
	int32_t term_index = -1;
	// Merge of the spans of all runs.
	Vector2i span = Vector2i(-1, -1);
	int32_t score = 0;
	// (start, length) of consecutive matched positions, in target order.
	LocalVector<Vector2i> runs;

	_FORCE_INLINE_ int32_t get_misses() const { return term_length - matched_count; }

	void add_run(int32_t p_start, int32_t p_length);
	// Whether this hit's span intersects p_span (both non-empty).
	bool overlaps(const Vector2i &p_span) const;
	// Whether any matched position holds a different character in the target
	// as given than in the target the search ran on (its lower-cased form).
	bool differs_in_case(const String &p_target, const String &p_adjusted_target) const;
};

// The outcome for one target.
struct FuzzyMatchResult {
	// Term characters that may still go unmatched in this target.
	int32_t misses_left = 0;
	// Merge of the spans of the accepted hits.
	Vector2i covered_span = Vector2i(-1, -1);
	// The target as given, in its own case.
	String target;
	int32_t score = 0;
	// Index of the target in the list given to search_all.
	int32_t source_index = -1;
	// Position of the last '/', -1 when there is none: runs that start past
	// it lie in the file name.
	int32_t last_slash = -1;
	// Accepted hits, in the order the terms were placed (longest term first).
	LocalVector<FuzzyTermHit> hits;

	// Refuses a hit with more misses than are left, or one that overlaps an
	// accepted hit (a gap inside the covered span is allowed).
	bool can_accept(const FuzzyTermHit &p_hit) const;
	// Sets p_hit.score from its misses and runs; p_case_differs costs 3.
	void score_hit(FuzzyTermHit &p_hit, bool p_case_differs) const;
	void accept_hit(FuzzyTermHit p_hit);
	// One more point when the terms start in the order they were typed.
	void apply_order_bonus();
};

// A query and its options. A plain value, usually built on the stack: set
// the options, parse a query, then search_all. Searching never changes the
// matcher, so one parsed matcher may search several lists (also from several
// threads, as long as nobody parses meanwhile).
class FuzzyStringMatcher {
public:
	// The parsed query, in matching order: longest term first, ties in
	// query order.
	LocalVector<FuzzyQueryTerm> terms;
	bool case_sensitive = false;
	// Target position where the search for every term begins (6 skips a
	// "res://" prefix).
	int32_t start_offset = 0;
	// Most results returned; must not be negative.
	int32_t max_results = 100;
	// Term characters that may go unmatched in one target, over all terms.
	int32_t max_misses = 2;
	// False: terms only match as exact substrings and nothing may be missed.
	bool subsequence_matching = true;

	// Replaces the terms with the pieces of p_query between spaces.
	void parse_query(const String &p_query, bool p_case_sensitive);
	// Smart case: case-sensitive exactly when p_query has an upper-case letter.
	void parse_query(const String &p_query);

	// Clears r_results and fills it with the matching targets, best first.
	void search_all(const Vector<String> &p_targets, Vector<FuzzyMatchResult> &r_results) const;

	// Places every term in p_target; false when one cannot be placed.
	// r_result starts as a default result with its source_index set.
	bool match_target(const String &p_target, FuzzyMatchResult &r_result) const;
	// Drops results below a threshold drawn from the scores, then orders the
	// rest best first and keeps at most max_results.
	void sort_and_cull(Vector<FuzzyMatchResult> &r_results) const;
	// Removes, in place, every result scoring below p_threshold; the order of
	// the kept results is not preserved.
	static void cull_below(Vector<FuzzyMatchResult> &r_results, float p_threshold);
};
