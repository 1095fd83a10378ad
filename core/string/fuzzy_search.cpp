#include "core/string/fuzzy_search.h"

#include "core/error/error_macros.h"
#include "core/string/char_utils.h"
#include "core/templates/sort_array.h"

#include <utility>

namespace {

// Built during static initialisation and only read afterwards, so searches
// on several threads share it without a lock.
const String fuzzy_separators = String(U"/\\-_.");

_FORCE_INLINE_ bool span_is_empty(const Vector2i &p_span) {
	return p_span.x < 0 || p_span.y < p_span.x;
}

Vector2i merge_spans(const Vector2i &p_a, const Vector2i &p_b) {
	if (span_is_empty(p_a)) {
		return p_b;
	}
	if (span_is_empty(p_b)) {
		return p_a;
	}
	return Vector2i(MIN(p_a.x, p_b.x), MAX(p_a.y, p_b.y));
}

bool spans_intersect(const Vector2i &p_a, const Vector2i &p_b) {
	if (span_is_empty(p_a) || span_is_empty(p_b)) {
		return false;
	}
	return p_a.y >= p_b.x && p_b.y >= p_a.x;
}

struct FuzzyTermOrder {
	_FORCE_INLINE_ bool operator()(const FuzzyQueryTerm &p_a, const FuzzyQueryTerm &p_b) const {
		const int64_t a_len = p_a.text.length();
		const int64_t b_len = p_b.text.length();
		if (a_len != b_len) {
			return a_len > b_len;
		}
		return p_a.query_index < p_b.query_index;
	}
};

struct FuzzyResultOrder {
	_FORCE_INLINE_ bool operator()(const FuzzyMatchResult &p_a, const FuzzyMatchResult &p_b) const {
		if (p_a.score != p_b.score) {
			return p_a.score > p_b.score;
		}
		const int64_t a_len = p_a.target.length();
		const int64_t b_len = p_b.target.length();
		if (a_len != b_len) {
			return a_len < b_len;
		}
		return p_a.target < p_b.target;
	}
};

// As String::find_char, on a raw text: this runs once per term character
// per placement attempt, the innermost loop of a search.
_FORCE_INLINE_ int32_t find_char_in(const char32_t *p_text, int32_t p_length, char32_t p_char, int32_t p_from) {
	if (p_from < 0) {
		p_from += p_length;
		if (p_from < 0) {
			return -1;
		}
	}
	for (int32_t i = p_from; i < p_length; i++) {
		if (p_text[i] == p_char) {
			return i;
		}
	}
	return -1;
}

_FORCE_INLINE_ char32_t lower_of(char32_t p_char) {
	if (p_char < 0x80) {
		return (p_char >= 'A' && p_char <= 'Z') ? p_char + ('a' - 'A') : p_char;
	}
	return unicode_lower_of(p_char);
}

// What String::to_lower gives, but a text with nothing to lower (most
// resource paths) is shared instead of copied, and ASCII skips the tables.
String lower_case_of(const String &p_text) {
	const int32_t length = int32_t(p_text.length());
	const char32_t *src = p_text.ptr();
	int32_t i = 0;
	while (i < length && lower_of(src[i]) == src[i]) {
		i++;
	}
	if (i == length) {
		return p_text;
	}
	String lowered = p_text;
	char32_t *dst = lowered.ptrw();
	for (; i < length; i++) {
		dst[i] = lower_of(dst[i]);
	}
	return lowered;
}

// Queries rarely have more terms than this; longer ones borrow the heap.
constexpr int32_t ORDER_TABLE_STACK_SIZE = 32;

} // namespace

bool is_separator_position(const String &p_target, int32_t p_index) {
	if (p_index == -1 || p_index == p_target.length()) {
		return true;
	}
	const char32_t c = p_target[p_index];
	const char32_t *separators = fuzzy_separators.ptr();
	for (int64_t i = 0; i < fuzzy_separators.length(); i++) {
		if (separators[i] == c) {
			return true;
		}
	}
	return false;
}

// ---- FuzzyQueryTerm ----

bool FuzzyQueryTerm::find_exact(FuzzyTermHit &r_hit, const String &p_target, int32_t p_offset) const {
	r_hit.term_index = query_index;
	r_hit.term_length = int32_t(text.length());
	const int position = p_target.find(text, p_offset);
	if (position == -1) {
		return false;
	}
	r_hit.add_run(position, r_hit.term_length);
	return true;
}

bool FuzzyQueryTerm::find_subsequence(FuzzyTermHit &r_hit, const String &p_target, int32_t p_offset, int32_t p_miss_budget) const {
	r_hit.term_index = query_index;
	r_hit.term_length = int32_t(text.length());
	int32_t run_start = -1;
	int32_t run_length = 0;
	int32_t cursor = p_offset;
	int32_t budget = p_miss_budget;

	const char32_t *chars = text.ptr();
	const char32_t *target = p_target.ptr();
	const int32_t target_length = int32_t(p_target.length());
	for (int32_t i = 0; i < r_hit.term_length; i++) {
		const int32_t p = find_char_in(target, target_length, chars[i], cursor);
		if (p == -1) {
			// The cursor stays, so a following character found right behind
			// the last found one still extends the run.
			budget--;
			if (budget < 0) {
				return false;
			}
			continue;
		}
		if (run_start == -1) {
			run_start = p;
			run_length = 1;
		} else if (p == cursor) {
			run_length++;
		} else {
			r_hit.add_run(run_start, run_length);
			run_start = p;
			run_length = 1;
		}
		cursor = p + 1;
	}
	if (run_start != -1) {
		r_hit.add_run(run_start, run_length);
	}
	return true;
}

// ---- FuzzyTermHit ----

void FuzzyTermHit::add_run(int32_t p_start, int32_t p_length) {
	runs.push_back(Vector2i(p_start, p_length));
	matched_count += p_length;
	span = merge_spans(span, Vector2i(p_start, p_start + p_length - 1));
}

bool FuzzyTermHit::overlaps(const Vector2i &p_span) const {
	return spans_intersect(span, p_span);
}

bool FuzzyTermHit::differs_in_case(const String &p_target, const String &p_adjusted_target) const {
	const char32_t *original = p_target.ptr();
	const char32_t *adjusted = p_adjusted_target.ptr();
	for (const Vector2i &run : runs) {
		for (int32_t i = run.x; i < run.x + run.y; i++) {
			if (original[i] != adjusted[i]) {
				return true;
			}
		}
	}
	return false;
}

// ---- FuzzyMatchResult ----

bool FuzzyMatchResult::can_accept(const FuzzyTermHit &p_hit) const {
	if (p_hit.get_misses() > misses_left) {
		return false;
	}
	if (spans_intersect(p_hit.span, covered_span)) {
		if (hits.size() == 1) {
			return false;
		}
		for (const FuzzyTermHit &hit : hits) {
			if (hit.overlaps(p_hit.span)) {
				return false;
			}
		}
	}
	return true;
}

void FuzzyMatchResult::score_hit(FuzzyTermHit &p_hit, bool p_case_differs) const {
	int32_t total = -20 * p_hit.get_misses();
	if (p_case_differs) {
		total -= 3;
	}
	for (const Vector2i &run : p_hit.runs) {
		int32_t s = run.y * run.y;
		// Runs in the file name count twice as much as runs in the directory.
		if (run.x > last_slash) {
			s *= 2;
		}
		if (is_separator_position(target, run.x - 1) || is_separator_position(target, run.x + run.y)) {
			s += 4;
		}
		if (run.y == p_hit.term_length) {
			s += 100;
		}
		total += s;
	}
	p_hit.score = total;
}

void FuzzyMatchResult::accept_hit(FuzzyTermHit p_hit) {
	score += p_hit.score;
	covered_span = merge_spans(covered_span, p_hit.span);
	misses_left -= p_hit.get_misses();
	hits.push_back(std::move(p_hit));
}

void FuzzyMatchResult::apply_order_bonus() {
	const int32_t count = int32_t(hits.size());
	int32_t stack_table[ORDER_TABLE_STACK_SIZE];
	LocalVector<int32_t> heap_table;
	int32_t *first_positions = stack_table;
	if (count > ORDER_TABLE_STACK_SIZE) {
		heap_table.resize(uint32_t(count));
		first_positions = heap_table.ptr();
	}
	for (int32_t i = 0; i < count; i++) {
		first_positions[i] = -1;
	}
	for (const FuzzyTermHit &hit : hits) {
		// Hits come from the parsed terms, whose indices are 0 .. count - 1.
		ERR_FAIL_INDEX(hit.term_index, count);
		first_positions[hit.term_index] = hit.span.x;
	}
	for (int32_t i = 1; i < count; i++) {
		if (first_positions[i] < first_positions[i - 1]) {
			return;
		}
	}
	score += 1;
}

// ---- FuzzyStringMatcher ----

void FuzzyStringMatcher::parse_query(const String &p_query, bool p_case_sensitive) {
	terms.clear();
	case_sensitive = p_case_sensitive;
	const Vector<String> pieces = p_query.split(" ", false);
	for (const String &piece : pieces) {
		FuzzyQueryTerm term;
		term.query_index = int32_t(terms.size());
		term.text = case_sensitive ? piece : piece.to_lower();
		terms.push_back(std::move(term));
	}
	SortArray<FuzzyQueryTerm, FuzzyTermOrder> sorter;
	sorter.sort(terms.ptr(), int64_t(terms.size()));
}

void FuzzyStringMatcher::parse_query(const String &p_query) {
	bool has_upper = false;
	const char32_t *chars = p_query.ptr();
	for (int64_t i = 0; i < p_query.length(); i++) {
		if (unicode_is_upper_case(chars[i])) {
			has_upper = true;
			break;
		}
	}
	parse_query(p_query, has_upper);
}

void FuzzyStringMatcher::search_all(const Vector<String> &p_targets, Vector<FuzzyMatchResult> &r_results) const {
	r_results.clear();
	const int64_t count = p_targets.size();
	const String *targets = p_targets.ptr();
	for (int64_t i = 0; i < count; i++) {
		FuzzyMatchResult result;
		result.source_index = int32_t(i);
		if (match_target(targets[i], result)) {
			r_results.push_back(std::move(result));
		}
	}
	if (!r_results.is_empty()) {
		sort_and_cull(r_results);
	}
}

bool FuzzyStringMatcher::match_target(const String &p_target, FuzzyMatchResult &r_result) const {
	r_result.target = p_target;
	r_result.last_slash = p_target.rfind_char('/');
	r_result.misses_left = max_misses;

	// Lower-casing keeps the length, so positions in it index the target too.
	const String adjusted = case_sensitive ? p_target : lower_case_of(p_target);

	FuzzyTermHit hit;
	for (const FuzzyQueryTerm &term : terms) {
		FuzzyTermHit best;
		int32_t offset = start_offset;
		while (true) {
			hit.matched_count = 0;
			hit.term_length = 0;
			hit.term_index = -1;
			hit.span = Vector2i(-1, -1);
			hit.score = 0;
			hit.runs.clear();

			const bool found = subsequence_matching
					? term.find_subsequence(hit, adjusted, offset, r_result.misses_left)
					: term.find_exact(hit, adjusted, offset);
			if (!found) {
				break;
			}
			const Vector2i span = hit.span;
			if (r_result.can_accept(hit)) {
				r_result.score_hit(hit, hit.differs_in_case(p_target, adjusted));
				// Strictly better only: among equal scores the earliest stays.
				if (best.term_index == -1 || best.score < hit.score) {
					std::swap(best, hit);
				}
			}
			if (span_is_empty(span)) {
				break;
			}
			offset = span.x + 1;
		}
		if (best.term_index == -1) {
			return false;
		}
		r_result.accept_hit(std::move(best));
	}
	r_result.apply_order_bonus();
	return true;
}

void FuzzyStringMatcher::sort_and_cull(Vector<FuzzyMatchResult> &r_results) const {
	const int64_t count = r_results.size();
	if (count == 0) {
		return;
	}
	if (unlikely(max_results < 0)) {
		r_results.clear();
		ERR_FAIL_COND(max_results < 0);
	}

	float sum = 0.0f;
	float maximum = 0.0f;
	for (const FuzzyMatchResult &result : r_results) {
		sum += float(result.score);
		maximum = MAX(maximum, float(result.score));
	}
	const float average = sum / float(count);
	const float cull_score = MIN(30.0f, average + (maximum - average) * 0.1f);
	cull_below(r_results, cull_score);

	const int64_t left = r_results.size();
	SortArray<FuzzyMatchResult, FuzzyResultOrder> sorter;
	if (max_results < left) {
		if (max_results > 0) {
			sorter.partial_sort(0, left, max_results, r_results.ptrw());
		}
		r_results.resize(max_results);
	} else {
		sorter.sort(r_results.ptrw(), left);
	}
}

void FuzzyStringMatcher::cull_below(Vector<FuzzyMatchResult> &r_results, float p_threshold) {
	if (r_results.is_empty()) {
		return;
	}
	FuzzyMatchResult *results = r_results.ptrw();
	int64_t front = 0;
	int64_t back = r_results.size() - 1;
	while (true) {
		// back: the last result to keep; front: the first one to remove before it.
		while (back >= front && float(results[back].score) < p_threshold) {
			back--;
		}
		while (front < back && float(results[front].score) >= p_threshold) {
			front++;
		}
		if (front >= back) {
			break;
		}
		results[front] = std::move(results[back]);
		front++;
		back--;
	}
	r_results.resize(back + 1);
}
