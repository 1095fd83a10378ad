#include "core/string/plural_rules.h"

#include "core/error/error_macros.h"
#include "core/math/expression.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

namespace {

// Deeper chains than this are not real plural rules; stopping keeps a
// hostile text from exhausting the stack.
constexpr int32_t MAX_TREE_DEPTH = 256;

// The position of the first p_what outside parentheses. A "(" skips up to
// the next ")" without counting nesting, which is all plural rules need.
int32_t find_outside_parentheses(const String &p_text, char32_t p_what) {
	const int32_t length = p_text.length();
	bool skipping = false;
	for (int32_t i = 0; i < length; i++) {
		const char32_t c = p_text[i];
		if (skipping) {
			if (c == ')') {
				skipping = false;
			}
		} else if (c == '(') {
			skipping = true;
		} else if (c == p_what) {
			return i;
		}
	}
	return -1;
}

const PackedStringArray &input_names() {
	static const PackedStringArray names = { "n" };
	return names;
}

} // namespace

PluralRules *PluralRules::parse(const String &p_rules) {
	const int nplurals_eq = p_rules.find("=");
	ERR_FAIL_COND_V_MSG(nplurals_eq == -1, nullptr, "Invalid plural rules format. Missing equal sign for `nplurals`.");

	const int nplurals_semi_col = p_rules.find(";", nplurals_eq);
	ERR_FAIL_COND_V_MSG(nplurals_semi_col == -1, nullptr, "Invalid plural rules format. Missing semicolon for `nplurals`.");

	const String nplurals_str = p_rules.substr(nplurals_eq + 1, nplurals_semi_col - (nplurals_eq + 1)).strip_edges();
	ERR_FAIL_COND_V_MSG(!nplurals_str.is_valid_int(), nullptr, "Invalid plural rules format. `nplurals` should be an integer.");

	const int64_t nplurals = nplurals_str.to_int();
	ERR_FAIL_COND_V_MSG(nplurals < 1, nullptr, "Invalid plural rules format. `nplurals` should be at least 1.");

	const int expression_eq = p_rules.find("=", nplurals_semi_col + 1);
	ERR_FAIL_COND_V_MSG(expression_eq == -1, nullptr, "Invalid plural rules format. Missing equal sign for `plural`.");

	int expression_end = p_rules.rfind(";");
	if (expression_end <= expression_eq) {
		WARN_PRINT("Invalid plural rules format. Missing semicolon at the end of `plural` expression. Assuming ends at the end of the string.");
		expression_end = p_rules.length();
	}

	const int expression_start = expression_eq + 1;
	ERR_FAIL_COND_V_MSG(expression_end <= expression_start, nullptr, "Invalid plural rules format. `plural` expression is empty.");

	const String expression = p_rules.substr(expression_start, expression_end - expression_start).strip_edges();
	// Counts beyond int32 are meaningless for plural forms; clamp rather than wrap.
	const int32_t count = nplurals > INT32_MAX ? INT32_MAX : int32_t(nplurals);
	return memnew(PluralRules(count, expression));
}

void PluralRules::_build_tree(const String &p_text, const Ref<EQNode> &p_node, int32_t p_depth) {
	String rule = p_text;

	if (rule.begins_with("(") && rule.ends_with(")")) {
		int32_t depth = 0;
		for (int32_t i = 1; i < rule.length() - 1 && depth >= 0; i++) {
			if (rule[i] == '(') {
				depth++;
			} else if (rule[i] == ')') {
				depth--;
			}
		}
		if (depth == 0) {
			rule = rule.substr(1, rule.length() - 2);
		}
	}

	const int32_t q = find_outside_parentheses(rule, '?');
	if (q == -1) {
		p_node->condition = rule.strip_edges();
		return;
	}

	const int32_t c = find_outside_parentheses(rule, ':');
	if (c == -1 || c < q || p_depth >= MAX_TREE_DEPTH) {
		// A conditional without its alternative (or nested beyond reason)
		// cannot be evaluated; answer form 0 for every count rather than
		// rebuilding the same text forever.
		ERR_PRINT(vformat("Invalid plural rules expression \"%s\": a \"?\" has no matching \":\"; the plural form 0 is used.", p_text));
		p_node->condition = "0";
		return;
	}

	p_node->condition = rule.substr(0, q).strip_edges();

	Ref<EQNode> when_true;
	when_true.instantiate();
	_build_tree(rule.substr(q + 1, c - q - 1).strip_edges(), when_true, p_depth + 1);

	Ref<EQNode> when_false;
	when_false.instantiate();
	_build_tree(rule.substr(c + 1).strip_edges(), when_false, p_depth + 1);

	p_node->when_true = when_true;
	p_node->when_false = when_false;
}

int32_t PluralRules::_eval(const Array &p_input, const Ref<EQNode> &p_node, const Variant &p_result) const {
	if (p_node.is_null()) {
		return int32_t(int64_t(p_result));
	}

	evaluations++;
	Expression *expr = evaluator.ptr();
	const Error err = expr->parse(p_node->condition, input_names());
	ERR_FAIL_COND_V_MSG(err != OK, 0, vformat("Cannot parse expression \"%s\". Error: %s", p_node->condition, expr->get_error_text()));

	const Variant result = expr->execute(p_input, nullptr, true, false);
	ERR_FAIL_COND_V_MSG(expr->has_execute_failed(), 0, vformat("Cannot evaluate expression \"%s\".", p_node->condition));

	if (result.booleanize()) {
		return _eval(p_input, p_node->when_true, result);
	}
	return _eval(p_input, p_node->when_false, result);
}

int32_t PluralRules::plural_index_for(int32_t p_n) const {
	List<CachedForm>::Element *const *cached = form_cache_index.getptr(p_n);
	if (cached != nullptr) {
		form_cache.move_to_front(*cached);
		return (*cached)->get().index;
	}

	Array input;
	input.push_back(p_n);
	const int32_t index = _eval(input, test_tree, Variant(0));

	form_cache_index.insert(p_n, form_cache.push_front(CachedForm{ p_n, index }));
	while (int32_t(form_cache_index.size()) > cache_capacity) {
		List<CachedForm>::Element *oldest = form_cache.back();
		form_cache_index.erase(oldest->get().count);
		form_cache.erase(oldest);
	}
	return index;
}

PluralRules::PluralRules(int32_t p_nplurals, const String &p_expression) :
		nplurals(p_nplurals),
		expression_text(p_expression) {
	test_tree.instantiate();
	_build_tree(expression_text, test_tree, 0);
	evaluator.instantiate();
}

PluralRules::~PluralRules() {}
