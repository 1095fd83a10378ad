#pragma once

// PluralRules: a plural-forms rules text ("nplurals=N; plural=EXPR;") parsed
// into a tree of conditions on the count n, answering which plural form a
// count takes. Recent answers are kept in a small least-recently-used cache.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

class Expression;

class PluralRules : public Object {
	ZVCLASS(PluralRules, Object);

public:
	// One test of the split conditional expression; a node without children
	// is a leaf whose condition is the value to return.
	class EQNode : public RefCounted {
		ZVCLASS(EQNode, RefCounted);

	public:
		String condition;
		Ref<EQNode> when_true;
		Ref<EQNode> when_false;
	};

	static constexpr int32_t CACHE_CAPACITY = 64;

private:
	struct CachedForm {
		int32_t count = 0;
		int32_t index = 0;
	};

	// Most recently used first; the map points into the list.
	mutable List<CachedForm> form_cache;
	mutable HashMap<int32_t, List<CachedForm>::Element *> form_cache_index;
	int32_t cache_capacity = CACHE_CAPACITY;

	int32_t nplurals = 0;
	String expression_text;
	Ref<EQNode> test_tree;
	Ref<Expression> evaluator;
	// Counts how often the evaluator parsed a condition, so the cache can be observed.
	mutable int64_t evaluations = 0;

	static void _build_tree(const String &p_text, const Ref<EQNode> &p_node, int32_t p_depth);
	int32_t _eval(const Array &p_input, const Ref<EQNode> &p_node, const Variant &p_result) const;

public:
	// A new rules object owned by the caller (memdelete), or null after reporting why.
	static PluralRules *parse(const String &p_rules);

	int32_t get_plural_form_count() const { return nplurals; }
	String get_expression_text() const { return expression_text; }
	Ref<EQNode> get_test_tree() const { return test_tree; }
	// The plural form for p_n; not clamped to the form count.
	int32_t plural_index_for(int32_t p_n) const;
	// Condition parses run so far, for observing the cache.
	int64_t get_evaluation_count() const { return evaluations; }
	bool is_cached(int32_t p_n) const { return form_cache_index.has(p_n); }

	PluralRules(int32_t p_nplurals, const String &p_expression);
	~PluralRules() override;
};
