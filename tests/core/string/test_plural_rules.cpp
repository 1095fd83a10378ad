#include "core/string/plural_rules.h"

#include "core/os/memory.h"
#include "core/variant/variant.h"
#include "tests/core/object/object_test_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class PluralRulesTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
	}

	// Parses p_rules, expecting success, and hands ownership to the caller.
	static PluralRules *parse_ok(const String &p_rules) {
		PluralRules *rules = PluralRules::parse(p_rules);
		EXPECT_NE(rules, nullptr) << String(p_rules).utf8().get_data();
		return rules;
	}
};

struct IndexCase {
	const char *rules;
	int32_t nplurals;
	std::vector<std::pair<int32_t, int32_t>> counts; // (n, expected index)
};

TEST_F(PluralRulesTest, SelectsTheFormForEachCount) {
	const IndexCase cases[] = {
		{ "nplurals=2; plural=(n != 1);", 2, { { 1, 0 }, { 0, 1 }, { 2, 1 }, { 5, 1 } } },
		{ "nplurals=1; plural=0;", 1, { { 0, 0 }, { 1, 0 }, { 7, 0 } } },
		// Leading parentheses that close before the end must not be stripped.
		{ "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;", 3, { { 1, 0 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 0, 2 }, { 5, 2 } } },
		// Fully enclosed chain with nested parentheses and modulo tests.
		{ "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", 3,
				{ { 1, 0 }, { 21, 0 }, { 11, 2 }, { 2, 1 }, { 22, 1 }, { 12, 2 }, { 5, 2 }, { 0, 2 } } },
		// Text before the first "=" is not examined; white space around N is.
		{ "anything=  4 ;plural=n;", 4, { { 0, 0 }, { 3, 3 } } },
	};
	for (const IndexCase &c : cases) {
		PluralRules *rules = parse_ok(c.rules);
		if (rules == nullptr) {
			continue;
		}
		EXPECT_EQ(rules->get_plural_form_count(), c.nplurals) << c.rules;
		for (const std::pair<int32_t, int32_t> &count : c.counts) {
			EXPECT_EQ(rules->plural_index_for(count.first), count.second) << c.rules << " n=" << count.first;
		}
		memdelete(rules);
	}
}

TEST_F(PluralRulesTest, RefusesMalformedTextsWithTheirReason) {
	struct ErrorCase {
		const char *rules;
		const char *condition;
		const char *message;
	};
	const ErrorCase cases[] = {
		{ "nplurals 2; plural n;", "nplurals_eq == -1", "Invalid plural rules format. Missing equal sign for `nplurals`." },
		{ "nplurals=2 plural=n", "nplurals_semi_col == -1", "Invalid plural rules format. Missing semicolon for `nplurals`." },
		{ "nplurals=two; plural=0;", "!nplurals_str.is_valid_int()", "Invalid plural rules format. `nplurals` should be an integer." },
		{ "nplurals=0; plural=0;", "nplurals < 1", "Invalid plural rules format. `nplurals` should be at least 1." },
		{ "nplurals=-3; plural=0;", "nplurals < 1", "Invalid plural rules format. `nplurals` should be at least 1." },
		{ "nplurals=2; plural", "expression_eq == -1", "Invalid plural rules format. Missing equal sign for `plural`." },
		{ "nplurals=2; plural=;", "expression_end <= expression_start", "Invalid plural rules format. `plural` expression is empty." },
	};
	for (const ErrorCase &c : cases) {
		PluralRules *rules = reinterpret_cast<PluralRules *>(1);
		const std::string reports = capture_reports([&] { rules = PluralRules::parse(c.rules); });
		EXPECT_EQ(rules, nullptr) << c.rules;
		EXPECT_NE(reports.find(std::string("Condition \"") + c.condition + "\" is true. Returning: nullptr | " + c.message), std::string::npos) << c.rules << "\n" << reports;
	}
}

TEST_F(PluralRulesTest, ExpressionWithoutFinalSemicolonRunsToTheEndAfterAWarning) {
	PluralRules *rules = nullptr;
	const std::string reports = capture_reports([&] { rules = PluralRules::parse("nplurals=2; plural=(n > 1)"); });
	ASSERT_NE(rules, nullptr);
	EXPECT_NE(reports.find("Invalid plural rules format. Missing semicolon at the end of `plural` expression. Assuming ends at the end of the string."), std::string::npos) << reports;
	EXPECT_NE(reports.find("WARNING"), std::string::npos) << reports;
	EXPECT_EQ(rules->get_expression_text(), "(n > 1)");
	EXPECT_EQ(rules->plural_index_for(2), 1);
	EXPECT_EQ(rules->plural_index_for(1), 0);
	memdelete(rules);

	// Only the last semicolon ends the expression; text after it is ignored.
	rules = parse_ok("nplurals=2; plural=n == 1 ? 0 : 1; trailing");
	ASSERT_NE(rules, nullptr);
	EXPECT_EQ(rules->get_expression_text(), "n == 1 ? 0 : 1");
	memdelete(rules);
}

TEST_F(PluralRulesTest, BlankExpressionIsAcceptedButAnswersZeroWithAReport) {
	PluralRules *rules = parse_ok("nplurals=2; plural=   ;");
	ASSERT_NE(rules, nullptr);
	int32_t index = -1;
	const std::string reports = capture_reports([&] { index = rules->plural_index_for(3); });
	EXPECT_EQ(index, 0);
	EXPECT_NE(reports.find("Cannot parse expression"), std::string::npos) << reports;
	memdelete(rules);
}

TEST_F(PluralRulesTest, ChainedConditionalsBecomeATreeOfTests) {
	PluralRules *rules = parse_ok("nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;");
	ASSERT_NE(rules, nullptr);
	const Ref<PluralRules::EQNode> root = rules->get_test_tree();
	ASSERT_TRUE(root.is_valid());
	EXPECT_EQ(root->condition, "n==1");
	ASSERT_TRUE(root->when_true.is_valid());
	EXPECT_EQ(root->when_true->condition, "0");
	EXPECT_TRUE(root->when_true->when_true.is_null());
	EXPECT_TRUE(root->when_true->when_false.is_null());
	const Ref<PluralRules::EQNode> second = root->when_false;
	ASSERT_TRUE(second.is_valid());
	EXPECT_EQ(second->condition, "n==2");
	ASSERT_TRUE(second->when_true.is_valid() && second->when_false.is_valid());
	EXPECT_EQ(second->when_true->condition, "1");
	EXPECT_EQ(second->when_false->condition, "2");
	EXPECT_EQ(rules->plural_index_for(2), 1);
	EXPECT_EQ(rules->plural_index_for(9), 2);
	memdelete(rules);
}

TEST_F(PluralRulesTest, CacheKeepsTheSixtyFourMostRecentCounts) {
	PluralRules *rules = parse_ok("nplurals=2; plural=(n != 1);");
	ASSERT_NE(rules, nullptr);

	EXPECT_EQ(rules->plural_index_for(0), 1);
	const int64_t after_first = rules->get_evaluation_count();
	EXPECT_GT(after_first, 0);
	EXPECT_EQ(rules->plural_index_for(0), 1);
	EXPECT_EQ(rules->get_evaluation_count(), after_first) << "a cached count must not run the evaluator";

	for (int32_t n = 1; n <= 64; n++) {
		rules->plural_index_for(n);
	}
	// 65 distinct counts asked: 0, asked longest ago, has been dropped.
	EXPECT_FALSE(rules->is_cached(0));
	EXPECT_TRUE(rules->is_cached(1));
	EXPECT_TRUE(rules->is_cached(64));

	const int64_t before = rules->get_evaluation_count();
	EXPECT_EQ(rules->plural_index_for(0), 1);
	EXPECT_GT(rules->get_evaluation_count(), before);
	// Asking 0 again evicted the least recently used count, which is now 1.
	EXPECT_FALSE(rules->is_cached(1));
	EXPECT_TRUE(rules->is_cached(2));
	memdelete(rules);
}

TEST_F(PluralRulesTest, RecentUseProtectsACountFromEviction) {
	PluralRules *rules = parse_ok("nplurals=2; plural=(n != 1);");
	ASSERT_NE(rules, nullptr);
	for (int32_t n = 0; n < 64; n++) {
		rules->plural_index_for(n);
	}
	rules->plural_index_for(0); // 0 becomes the most recently used.
	rules->plural_index_for(100);
	EXPECT_TRUE(rules->is_cached(0));
	EXPECT_FALSE(rules->is_cached(1));
	memdelete(rules);
}

TEST_F(PluralRulesTest, BrokenConditionAnswersZeroAndIsCached) {
	PluralRules *rules = parse_ok("nplurals=2; plural=n ==;");
	ASSERT_NE(rules, nullptr);
	int32_t index = -1;
	std::string reports = capture_reports([&] { index = rules->plural_index_for(5); });
	EXPECT_EQ(index, 0);
	EXPECT_NE(reports.find("Condition \"err != OK\" is true. Returning: 0 | Cannot parse expression \"n ==\". Error: "), std::string::npos) << reports;

	reports = capture_reports([&] { index = rules->plural_index_for(5); });
	EXPECT_EQ(index, 0);
	EXPECT_EQ(reports, "") << "the failed answer is cached like any other";
	memdelete(rules);
}

TEST_F(PluralRulesTest, ConditionFailingAtRunTimeAnswersZero) {
	PluralRules *rules = parse_ok("nplurals=2; plural=[0, 1][n];");
	ASSERT_NE(rules, nullptr);
	EXPECT_EQ(rules->plural_index_for(1), 1);
	int32_t index = -1;
	const std::string reports = capture_reports([&] { index = rules->plural_index_for(5); });
	EXPECT_EQ(index, 0);
	EXPECT_NE(reports.find("Condition \"expr->has_execute_failed()\" is true. Returning: 0 | Cannot evaluate expression \"[0, 1][n]\"."), std::string::npos) << reports;
	memdelete(rules);
}

TEST_F(PluralRulesTest, QuestionMarkWithoutColonEndsAndStillAnswers) {
	PluralRules *rules = nullptr;
	const std::string reports = capture_reports([&] { rules = PluralRules::parse("nplurals=2; plural=n==1 ? 0;"); });
	ASSERT_NE(rules, nullptr);
	EXPECT_NE(reports.find("has no matching"), std::string::npos) << reports;
	EXPECT_EQ(rules->plural_index_for(1), 0);
	EXPECT_EQ(rules->plural_index_for(2), 0);
	memdelete(rules);
}

} // namespace
