#include "core/math/disjoint_set.h"

#include "math_report_recorder.h"

#include <string>
#include <vector>

namespace {

std::vector<int> to_std(const Vector<int> &p_values) {
	std::vector<int> out;
	for (int i = 0; i < p_values.size(); i++) {
		out.push_back(p_values[i]);
	}
	return out;
}

using DisjointSetTest = MathReportTest;

TEST_F(DisjointSetTest, SingletonsAndSelfUnion) {
	DisjointSet<int> set;
	set.add(5);
	set.add(5);
	set.unite(9, 9);
	Vector<int> roots;
	set.get_roots(roots);
	EXPECT_EQ(to_std(roots), (std::vector<int>{ 5, 9 }));
	Vector<int> members;
	set.get_members(members, 9);
	EXPECT_EQ(to_std(members), (std::vector<int>{ 9 }));
	EXPECT_TRUE(reports.empty());
}

TEST_F(DisjointSetTest, UnionByRankFirstArgumentWinsTies) {
	DisjointSet<int> set;
	set.unite(1, 2);
	set.unite(3, 4);
	set.unite(1, 3);
	Vector<int> roots;
	set.get_roots(roots);
	EXPECT_EQ(to_std(roots), (std::vector<int>{ 1 }));
	Vector<int> members;
	set.get_members(members, 1);
	EXPECT_EQ(to_std(members), (std::vector<int>{ 1, 2, 3, 4 }));

	// A lower-ranked class joins the higher one whatever the argument order.
	set.unite(7, 4);
	roots.clear();
	set.get_roots(roots);
	EXPECT_EQ(to_std(roots), (std::vector<int>{ 1 }));

	// Equal ranks with the second argument first: its class wins.
	DisjointSet<int> other;
	other.unite(1, 2);
	other.unite(3, 4);
	other.unite(4, 2);
	roots.clear();
	other.get_roots(roots);
	EXPECT_EQ(to_std(roots), (std::vector<int>{ 3 }));
	EXPECT_TRUE(reports.empty());
}

TEST_F(DisjointSetTest, MembersFollowFirstInsertionOrder) {
	DisjointSet<int> set;
	set.add(40);
	set.unite(10, 20);
	set.unite(30, 40);
	set.unite(20, 50);
	set.add(60);
	Vector<int> roots;
	set.get_roots(roots);
	EXPECT_EQ(to_std(roots), (std::vector<int>{ 10, 30, 60 }));
	Vector<int> members;
	members.push_back(-1); // Appended to, not replaced.
	set.get_members(members, 30);
	EXPECT_EQ(to_std(members), (std::vector<int>{ -1, 40, 30 }));
	members.clear();
	set.get_members(members, 10);
	EXPECT_EQ(to_std(members), (std::vector<int>{ 10, 20, 50 }));
}

TEST_F(DisjointSetTest, AgreesWithANaiveLabelling) {
	// Random unions over 64 values, checked against relabelling by hand.
	const int n = 64;
	int label[n];
	for (int i = 0; i < n; i++) {
		label[i] = i;
	}
	DisjointSet<int> set;
	for (int i = 0; i < n; i++) {
		set.add(i);
	}
	uint32_t state = 12345;
	for (int step = 0; step < 40; step++) {
		state = state * 1664525u + 1013904223u;
		const int a = (int)((state >> 8) % n);
		state = state * 1664525u + 1013904223u;
		const int b = (int)((state >> 8) % n);
		set.unite(a, b);
		const int from = label[b], to = label[a];
		for (int i = 0; i < n; i++) {
			if (label[i] == from) {
				label[i] = to;
			}
		}
	}

	Vector<int> roots;
	set.get_roots(roots);
	int covered = 0;
	for (int r = 0; r < roots.size(); r++) {
		Vector<int> members;
		set.get_members(members, roots[r]);
		ASSERT_FALSE(members.is_empty());
		covered += members.size();
		// Ascending, since the values were added in order, and one class by hand.
		for (int i = 0; i < members.size(); i++) {
			EXPECT_EQ(label[members[i]], label[members[0]]);
			if (i > 0) {
				EXPECT_LT(members[i - 1], members[i]);
			}
		}
		int expected = 0;
		for (int i = 0; i < n; i++) {
			expected += label[i] == label[members[0]] ? 1 : 0;
		}
		EXPECT_EQ(members.size(), expected);
	}
	EXPECT_EQ(covered, n);
	EXPECT_TRUE(reports.empty());
}

TEST_F(DisjointSetTest, MembersOfANonRepresentativeAreReported) {
	DisjointSet<int> set;
	set.unite(1, 2);
	Vector<int> members;
	set.get_members(members, 3);
	EXPECT_TRUE(members.is_empty());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Parameter \"rep_itr\" is null.");
	EXPECT_EQ(reports[0].function, "get_members");

	reports.clear();
	set.get_members(members, 2);
	EXPECT_TRUE(members.is_empty());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"rep_element->parent != rep_element\" is true.");
}

TEST_F(DisjointSetTest, StringValues) {
	DisjointSet<String> set;
	set.unite("hip", "knee");
	set.unite("shoulder", "elbow");
	set.unite("knee", "foot");
	Vector<String> roots;
	set.get_roots(roots);
	ASSERT_EQ(roots.size(), 2);
	EXPECT_EQ(roots[0], "hip");
	EXPECT_EQ(roots[1], "shoulder");
	Vector<String> members;
	set.get_members(members, "hip");
	ASSERT_EQ(members.size(), 3);
	EXPECT_EQ(members[2], "foot");
}

} // namespace
