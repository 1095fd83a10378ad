#include "core/string/node_path.h"

#include "core/templates/hashfuncs.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char *NODE_PATH_FILE = "core/string/node_path.cpp";

struct Report {
	std::string function;
	std::string file;
	std::string error;
	std::string message;
};

// Makes sure the name table exists, records every report and checks that
// every path and name a test made is gone at its end.
class NodePathTest : public testing::Test {
protected:
	std::vector<Report> reports;
	ErrorHandlerList record;
	bool saved_ready = false;
	uint32_t entries_before = 0;
	uint64_t usage_before = 0;

	static void _record(void *p_userdata, const char *p_function, const char *p_file, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
		static_cast<NodePathTest *>(p_userdata)->reports.push_back({ p_function, p_file, p_error, p_message });
	}

	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		{
			// The name pool takes its first page on first use and keeps it.
			const StringName warm_up("warm_up");
		}
		entries_before = StringName::_get_entry_count();
		usage_before = Memory::get_usage();
		saved_ready = os_printing_ready;
		os_printing_ready = true;
		record.errfunc = _record;
		record.userdata = this;
		add_error_handler(&record);
	}
	void TearDown() override {
		remove_error_handler(&record);
		os_printing_ready = saved_ready;
		EXPECT_EQ(StringName::_get_entry_count(), entries_before) << "names left in the table";
		EXPECT_EQ(Memory::get_usage(), usage_before) << "memory still held after the test";
	}
};

std::string text_of(const NodePath &p_path) {
	return String(p_path).utf8().get_data();
}

std::vector<std::string> texts_of(const Vector<StringName> &p_names) {
	std::vector<std::string> out;
	for (const StringName &name : p_names) {
		out.push_back(String(name).utf8().get_data());
	}
	return out;
}

// ---------------------------------------------------------------------------
// Parsing and the text form.

TEST_F(NodePathTest, ParsesNamesSubnamesAndAbsoluteFlag) {
	const struct {
		const char *text;
		bool empty;
		bool absolute;
		std::vector<std::string> names;
		std::vector<std::string> subnames;
		const char *form;
	} cases[] = {
		{ "", true, false, {}, {}, "" },
		{ ":", true, false, {}, {}, "" },
		{ "/", false, true, {}, {}, "/" },
		{ "a:", false, false, { "a" }, {}, "a" },
		{ "a//b/", false, false, { "a", "b" }, {}, "a/b" },
		{ "//a", false, true, { "a" }, {}, "/a" },
		{ "a:b:", false, false, { "a" }, { "b" }, "a:b" },
		{ "a/b:c/d:e", false, false, { "a", "b" }, { "c/d", "e" }, "a/b:c/d:e" },
		{ "/root/Main/Player:position:x", false, true, { "root", "Main", "Player" }, { "position", "x" }, "/root/Main/Player:position:x" },
		{ "../Sibling", false, false, { "..", "Sibling" }, {}, "../Sibling" },
		{ ":x", false, false, {}, { "x" }, ":x" },
		{ "/:x", false, true, {}, { "x" }, "/:x" },
		{ "./a b/ c ", false, false, { ".", "a b", " c " }, {}, "./a b/ c " },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		const NodePath path(c.text);
		EXPECT_EQ(path.is_empty(), c.empty);
		EXPECT_EQ(path.is_absolute(), c.absolute);
		EXPECT_EQ(texts_of(path.get_names()), c.names);
		EXPECT_EQ(texts_of(path.get_subnames()), c.subnames);
		EXPECT_EQ(path.get_name_count(), int32_t(c.names.size()));
		EXPECT_EQ(path.get_subname_count(), int32_t(c.subnames.size()));
		EXPECT_EQ(path.get_total_count(), int32_t(c.names.size() + c.subnames.size()));
		EXPECT_EQ(text_of(path), c.form);

		// The text form parses back to an equal path with the same hash.
		const NodePath again{ String(path) };
		EXPECT_TRUE(again == path);
		EXPECT_EQ(again.hash(), path.hash());
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(NodePathTest, EmptyPieceBetweenColonsIsReported) {
	for (const char *text : { "a::b", ":b::c", "a:b::" }) {
		SCOPED_TRACE(text);
		reports.clear();
		const NodePath path(text);
		EXPECT_TRUE(path.is_empty());
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(reports[0].message, std::string("Invalid NodePath '") + text + "'.");
		EXPECT_EQ(reports[0].error, "Method/function failed.");
		EXPECT_EQ(reports[0].function, "NodePath");
		EXPECT_EQ(reports[0].file, NODE_PATH_FILE);
	}
}

TEST_F(NodePathTest, PathsFromListsAreEmptyOnlyWithoutContent) {
	const Vector<StringName> none;
	const Vector<StringName> names = { StringName("a"), StringName("b") };
	EXPECT_TRUE(NodePath(none, false).is_empty());
	EXPECT_TRUE(NodePath(none, none, false).is_empty());
	EXPECT_EQ(text_of(NodePath(none, true)), "/");
	EXPECT_EQ(text_of(NodePath(names, false)), "a/b");
	EXPECT_EQ(text_of(NodePath(none, names, false)), ":a:b");
	EXPECT_EQ(text_of(NodePath(names, names, true)), "/a/b:a:b");
}

// ---------------------------------------------------------------------------
// Accessors.

TEST_F(NodePathTest, AccessorsReportEmptyPathsAndBadIndices) {
	const NodePath empty;
	EXPECT_EQ(empty.get_name_count(), 0);
	EXPECT_EQ(empty.get_subname_count(), 0);
	EXPECT_EQ(empty.get_total_count(), 0);
	EXPECT_FALSE(empty.is_absolute());
	EXPECT_EQ(empty.get_names().size(), 0);
	EXPECT_EQ(String(empty), String());
	EXPECT_TRUE(reports.empty());

	const NodePath path("a/b:c");
	EXPECT_EQ(path.get_name(1), StringName("b"));
	EXPECT_EQ(path.get_subname(0), StringName("c"));
	EXPECT_EQ(path.get_concatenated_names(), StringName("a/b"));
	EXPECT_EQ(path.get_concatenated_subnames(), StringName("c"));
	EXPECT_TRUE(reports.empty());

	const struct {
		StringName result;
		const char *function;
		const char *error;
	} cases[] = {
		{ empty.get_name(0), "get_name", "Parameter \"data\" is null." },
		{ empty.get_subname(0), "get_subname", "Parameter \"data\" is null." },
		{ empty.get_concatenated_names(), "get_concatenated_names", "Parameter \"data\" is null." },
		{ empty.get_concatenated_subnames(), "get_concatenated_subnames", "Parameter \"data\" is null." },
		{ path.get_name(2), "get_name", "Index p_idx = 2 is out of bounds (data->path.size() = 2)." },
		{ path.get_name(-1), "get_name", "Index p_idx = -1 is out of bounds (data->path.size() = 2)." },
		{ path.get_subname(1), "get_subname", "Index p_idx = 1 is out of bounds (data->subpath.size() = 1)." },
	};
	ASSERT_EQ(reports.size(), std::size(cases));
	for (size_t i = 0; i < std::size(cases); i++) {
		SCOPED_TRACE(cases[i].error);
		EXPECT_TRUE(cases[i].result.is_empty());
		EXPECT_EQ(reports[i].function, cases[i].function);
		EXPECT_EQ(reports[i].error, cases[i].error);
		EXPECT_EQ(reports[i].file, NODE_PATH_FILE);
	}
}

// ---------------------------------------------------------------------------
// Hash and equality.

// The mix written out as multiplications, to check the shift form used.
uint32_t wang_hash(uint64_t p_v) {
	uint64_t v = p_v;
	v = v * (uint64_t(1) << 18) - v - 1;
	v = v ^ (v >> 31);
	v = v * 21;
	v = v ^ (v >> 11);
	v = v * 65;
	v = v ^ (v >> 22);
	return uint32_t(v);
}

TEST_F(NodePathTest, HashMixesTheJoinedNamesAndMarksRelativePaths) {
	for (uint64_t v : { uint64_t(0), uint64_t(1), uint64_t(0xDEADBEEFCAFEF00D), ~uint64_t(0), uint64_t(5381) << 32 | 5381 }) {
		EXPECT_EQ(hash_one_uint64(v), wang_hash(v));
	}

	const uint64_t packed = uint64_t(String("a/b").hash()) << 32 | String("c:d").hash();
	EXPECT_EQ(NodePath("/a/b:c:d").hash(), wang_hash(packed));
	EXPECT_EQ(NodePath("a/b:c:d").hash(), ~wang_hash(packed));
	// Joined texts that are empty hash as the empty text.
	EXPECT_EQ(NodePath("/").hash(), wang_hash(uint64_t(5381) << 32 | 5381));
	EXPECT_EQ(NodePath().hash(), 0u);
}

TEST_F(NodePathTest, EqualityComparesFlagsAndNameIdentities) {
	const struct {
		const char *l;
		const char *r;
		bool equal;
	} cases[] = {
		{ "", "", true },
		{ "", "a", false },
		{ "a", "", false },
		{ "A", "/A", false },
		{ "a/b:c", "a/b:c", true },
		{ "a//b:c:", "a/b:c", true },
		{ "a/b", "a/c", false },
		{ "a/b", "a/b/c", false },
		{ "a:b", "a:c", false },
		{ "a:b", "a/b", false },
		{ "a/b", "a:b", false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.l) + " vs " + c.r);
		const NodePath l(c.l);
		const NodePath r(c.r);
		EXPECT_EQ(l == r, c.equal);
		EXPECT_EQ(l != r, !c.equal);
		// Once both hashes are cached the answer stays the same.
		(void)l.hash();
		EXPECT_EQ(l == r, c.equal);
		(void)r.hash();
		EXPECT_EQ(l == r, c.equal);
	}
	const NodePath a("a");
	EXPECT_TRUE(a == a);
	EXPECT_NE(NodePath("A").hash(), NodePath("/A").hash());
}

// ---------------------------------------------------------------------------
// Editing.

TEST_F(NodePathTest, SimplifyDropsDotsAndFoldsParents) {
	const struct {
		const char *text;
		const char *simplified;
	} cases[] = {
		{ "./a", "a" },
		{ "a/.", "a" },
		{ "a/b/../c", "a/c" },
		{ "a/..", "." },
		{ "../a", "../a" },
		{ "..", ".." },
		{ "a/../..", ".." },
		{ "/a/..", "/." },
		{ ".", "." },
		{ "./.", "." },
		{ "a/./b/../../c:x:y", "c:x:y" },
		{ "../../a/./b/..", "../../a" },
		{ ":x", ":x" },
		{ "/", "/" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		NodePath path(c.text);
		const uint32_t hash_before = path.hash();
		(void)hash_before;
		path.simplify();
		EXPECT_EQ(text_of(path), c.simplified);
		// The caches follow the change.
		EXPECT_EQ(path.hash(), NodePath(c.simplified).hash());
		EXPECT_TRUE(path == NodePath(c.simplified));
	}
}

TEST_F(NodePathTest, SimplifyChangesEverySharerWhileGetSimplifiedChangesNone) {
	const NodePath original("a/b/../c");
	NodePath copy = original;

	const NodePath simplified = copy.get_simplified();
	EXPECT_EQ(text_of(simplified), "a/c");
	EXPECT_EQ(text_of(copy), "a/b/../c");
	EXPECT_EQ(text_of(original), "a/b/../c");

	(void)original.hash();
	copy.simplify();
	EXPECT_EQ(text_of(original), "a/c");
	EXPECT_EQ(original.hash(), simplified.hash());
	EXPECT_TRUE(original == simplified);
}

TEST_F(NodePathTest, PrependDotAddsOneLeadingDot) {
	const struct {
		const char *text;
		const char *result;
	} cases[] = {
		{ "a/b", "./a/b" },
		{ "./a", "./a" },
		{ "/a", "/./a" },
		{ ":x", ":x" },
		{ "/", "/" },
		{ "", "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		NodePath path(c.text);
		(void)path.hash();
		const NodePath copy = path;
		path.prepend_dot();
		EXPECT_EQ(text_of(path), c.result);
		EXPECT_EQ(text_of(copy), c.result);
		EXPECT_EQ(path.hash(), NodePath(c.result).hash());
	}
}

// ---------------------------------------------------------------------------
// Derived paths.

TEST_F(NodePathTest, RelativePathBetweenAbsolutePaths) {
	const struct {
		const char *from;
		const char *to;
		const char *result;
	} cases[] = {
		{ "/root/A/B", "/root/C:x", "../../C:x" },
		{ "/a/b", "/a/b", "." },
		{ "/a/b", "/a", ".." },
		{ "/a", "/a/b/c:p", "b/c:p" },
		{ "/", "/a", "a" },
		{ "/x", "/y:p:q", "../y:p:q" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
		const NodePath rel = NodePath(c.from).rel_path_to(NodePath(c.to));
		EXPECT_EQ(text_of(rel), c.result);
		EXPECT_FALSE(rel.is_absolute());
	}
	EXPECT_TRUE(reports.empty());

	EXPECT_TRUE(NodePath("a").rel_path_to(NodePath("/a")).is_empty());
	EXPECT_TRUE(NodePath("/a").rel_path_to(NodePath("a")).is_empty());
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].error, "Condition \"!is_absolute()\" is true. Returning: NodePath()");
	EXPECT_EQ(reports[1].error, "Condition \"!p_np.is_absolute()\" is true. Returning: NodePath()");
	EXPECT_EQ(reports[0].function, "rel_path_to");
	EXPECT_EQ(reports[1].function, "rel_path_to");
}

TEST_F(NodePathTest, SliceCountsOverNamesThenSubnames) {
	const NodePath path("/a/b:c:d");
	const struct {
		int32_t begin;
		int32_t end;
		const char *result;
	} cases[] = {
		{ 0, 2, "/a/b" },
		{ 1, 3, "b:c" },
		{ -2, 4, ":c:d" },
		{ 0, 0, "/" },
		{ 1, INT_MAX, "b:c:d" },
		{ -100, 100, "/a/b:c:d" },
		{ 2, 2, "" },
		{ 3, -1, "" },
		{ 2, 4, ":c:d" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.begin) + ".." + std::to_string(c.end));
		EXPECT_EQ(text_of(path.slice(c.begin, c.end)), c.result);
	}
	EXPECT_EQ(text_of(path.slice(1)), "b:c:d");
	EXPECT_TRUE(reports.empty());

	// After clamping begin lies past end: once for the names, once for the subnames.
	EXPECT_TRUE(path.slice(3, 1).is_empty());
	ASSERT_EQ(reports.size(), 2u);
	for (const Report &r : reports) {
		EXPECT_EQ(r.error, "Condition \"begin > end\" is true. Returning: result");
		EXPECT_EQ(r.function, "slice");
	}
}

TEST_F(NodePathTest, PropertyPathMovesTheNamesIntoTheFirstSubname) {
	const struct {
		const char *text;
		const char *result;
	} cases[] = {
		{ "a/b", ":a/b" },
		{ "A/B:c", ":A/B:c" },
		{ "/A:c", ":A:c" },
		{ ":x", ":x" },
		{ "", "" },
		{ "/", "/" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		const NodePath property = NodePath(c.text).get_as_property_path();
		EXPECT_EQ(text_of(property), c.result);
		EXPECT_EQ(property.get_name_count(), 0);
	}
	const NodePath property = NodePath("A/B:c").get_as_property_path();
	EXPECT_EQ(property.get_subname(0), StringName("A/B"));
	EXPECT_FALSE(property.is_absolute());
}

} // namespace
