#include "core/io/ip_address.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// UTF-8 source text to String (the implicit conversion would read Latin-1).
String u8(const char *p_text) {
	return String::from_utf8(p_text);
}

struct PathCase {
	const char *path;
	const char *expected;
};

// ---------------------------------------------------------------------------
// Kinds of paths.

TEST(UStringPaths, AbsoluteAndRelative) {
	struct Case {
		const char *path;
		bool absolute;
	};
	const Case cases[] = {
		{ "", false },
		{ "/", true },
		{ "\\", true },
		{ "a", false },
		{ "/usr/lib", true },
		{ "\\dir\\f", true },
		{ "res://a", true },
		{ "user://x.cfg", true },
		{ "C:/x", true },
		{ "C:\\x", true },
		{ "a:/b", true },
		{ "C:x", false },
		{ "C:", false },
		{ "dir/file", false },
		{ "../up", false },
		{ "//server/share", true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.path).is_absolute_path(), c.absolute) << c.path;
		EXPECT_EQ(String(c.path).is_relative_path(), !c.absolute) << c.path;
	}
}

TEST(UStringPaths, ResourceFileAndSharePath) {
	EXPECT_TRUE(String("res://a/b.png").is_resource_file());
	EXPECT_TRUE(String("res://").is_resource_file());
	EXPECT_FALSE(String("res://a::b").is_resource_file());
	EXPECT_FALSE(String("user://a").is_resource_file());
	EXPECT_FALSE(String("RES://a").is_resource_file());

	EXPECT_TRUE(String("//server/share").is_share_path());
	EXPECT_TRUE(String("\\\\server\\share").is_share_path());
	EXPECT_FALSE(String("/server").is_share_path());
	EXPECT_FALSE(String("\\/server").is_share_path());
	EXPECT_FALSE(String("").is_share_path());
}

// ---------------------------------------------------------------------------
// Pieces of a path.

TEST(UStringPaths, GetBaseDir) {
	const PathCase cases[] = {
		{ "res://a/b/c.png", "res://a/b" },
		{ "user://x.cfg", "user://" },
		{ "res://", "res://" },
		{ "/usr/lib/x.so", "/usr/lib" },
		{ "/", "/" },
		{ "/file", "/" },
		{ "dir/", "dir" },
		{ "dir\\sub\\f", "dir\\sub" },
		{ "C:", "" },
		{ "C:/", "C:/" },
		{ "C:/f", "C:/" },
		{ "C:/a/b", "C:/a" },
		{ "C:\\a\\b", "C:\\a" },
		{ "//server/share/dir/f", "//server/share/dir" },
		{ "//server/share/f", "//server/share/" },
		// The trailing separator after the share is part of the root.
		{ "\\\\srv\\share\\f", "\\\\srv\\share\\" },
		// A share path without a share falls back to the root "/".
		{ "//server", "/" },
		{ "file", "" },
		{ "", "" },
	};
	for (const PathCase &c : cases) {
		EXPECT_EQ(String(c.path).get_base_dir(), String(c.expected)) << c.path;
	}
}

TEST(UStringPaths, GetFile) {
	const PathCase cases[] = {
		{ "res://a/b/c.png", "c.png" },
		{ "dir/", "" },
		{ "C:", "C:" },
		{ "a\\b", "b" },
		{ "a/b\\c", "c" },
		{ "file", "file" },
		{ "", "" },
	};
	for (const PathCase &c : cases) {
		EXPECT_EQ(String(c.path).get_file(), String(c.expected)) << c.path;
	}
}

TEST(UStringPaths, BasenameAndExtension) {
	struct Case {
		const char *path;
		const char *basename;
		const char *extension;
	};
	const Case cases[] = {
		{ ".hidden", "", "hidden" },
		{ "x.tar.gz", "x.tar", "gz" },
		{ "a.b/c", "a.b/c", "" },
		{ "a.b\\c", "a.b\\c", "" },
		{ "res://dir/icon.png", "res://dir/icon", "png" },
		{ "dir/name.", "dir/name", "" },
		{ "noext", "noext", "" },
		{ "", "", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.path).get_basename(), String(c.basename)) << c.path;
		EXPECT_EQ(String(c.path).get_extension(), String(c.extension)) << c.path;
	}
}

TEST(UStringPaths, PathJoin) {
	struct Case {
		const char *base;
		const char *path;
		const char *expected;
	};
	const Case cases[] = {
		{ "", "b", "b" },
		{ "", "", "" },
		{ "a", "b", "a/b" },
		{ "a/", "b", "a/b" },
		{ "a", "/b", "a/b" },
		{ "a/", "/b", "a//b" },
		{ "a", "", "a/" },
		{ "res://", "x.png", "res://x.png" },
		// A backslash is not a separator here.
		{ "a\\", "b", "a\\/b" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.base).path_join(c.path), String(c.expected)) << c.base << " + " << c.path;
	}
}

// ---------------------------------------------------------------------------
// Normalising and relating paths.

TEST(UStringPaths, SimplifyPath) {
	const PathCase cases[] = {
		{ "res://a/./b/../c", "res://a/c" },
		{ "res://../a", "res://../a" },
		{ "user://../a", "user://a" },
		{ "/../a", "/a" },
		{ "a/../../b", "../b" },
		{ "a//b///c", "a/b/c" },
		{ "a\\.\\c", "a/c" },
		{ "C:/a/../../b", "C:/b" },
		{ "C:\\a\\..\\b", "C:/b" },
		// Without any "/" the drive is an ordinary first part, so ".." can remove it.
		{ "C:\\a\\..\\..\\b", "b" },
		{ "//srv/share/../x", "//srv/x" },
		{ "\\\\srv\\share\\..\\x", "\\\\srv/x" },
		{ ".", "" },
		{ "a/../..", ".." },
		{ "../../a/..", "../.." },
		{ "a/b/", "a/b" },
		{ "x1://a/../b", "x1://b" },
		// A scheme with other characters is no prefix: ":/" ends the drive instead.
		{ "a-b://c/../d", "a-b:/d" },
		{ "", "" },
		{ "res://", "res://" },
		{ "/", "/" },
	};
	for (const PathCase &c : cases) {
		EXPECT_EQ(String(c.path).simplify_path(), String(c.expected)) << c.path;
	}
}

TEST(UStringPaths, RelativePathTo) {
	struct Case {
		const char *from;
		const char *to;
		const char *expected;
	};
	const Case cases[] = {
		{ "res://a/b", "res://a/c", "../c/" },
		{ "res://a/b", "res://a/b", "./" },
		{ "res://a/b/", "res://a/b", "./" },
		{ "res://a", "res://a/b/c", "b/c/" },
		{ "res://a/b/c", "res://a", "../../" },
		{ "C:/a", "D:/a", "D:/a" },
		{ "C:/a/b", "C:/a/c", "../c/" },
		{ "C:\\a\\b", "C:\\a\\c", "../c/" },
		{ "res://a", "user://a", "user://a" },
		{ "user://", "user://x", "../x/" },
		{ "/x/y", "/x/z/w", "../z/w/" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.from).relative_path_to(c.to), String(c.expected)) << c.from << " -> " << c.to;
	}
}

TEST(UStringPaths, RelativePathToFile) {
	struct Case {
		const char *from;
		const char *to;
		const char *expected;
	};
	const Case cases[] = {
		{ "res://a/b", "res://a/c/f.png", "../c/f.png" },
		{ "/x", "/x/f", "./f" },
		{ "C:\\a", "C:\\a\\b\\f.txt", "b/f.txt" },
		// No relation: the path comes back as given, backslashes included.
		{ "C:/a", "D:\\a\\f", "D:\\a\\f" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.from).relative_path_to_file(c.to), String(c.expected)) << c.from << " -> " << c.to;
	}
}

// ---------------------------------------------------------------------------
// File and node names.

TEST(UStringPaths, FileNames) {
	EXPECT_EQ(String(" a:b?c ").validate_filename(), String("a_b_c"));
	EXPECT_EQ(String(":/\\?*\"|%<>").validate_filename(), String("__________"));
	EXPECT_EQ(String("\t\n").validate_filename(), String(""));
	EXPECT_EQ(String("ok.txt").validate_filename(), String("ok.txt"));

	EXPECT_TRUE(String("ok.txt").is_valid_filename());
	EXPECT_TRUE(u8("é.png").is_valid_filename());
	EXPECT_FALSE(String("").is_valid_filename());
	EXPECT_FALSE(String(" ok").is_valid_filename());
	EXPECT_FALSE(String("ok\t").is_valid_filename());
	EXPECT_FALSE(String("a%b").is_valid_filename());
	for (const char c : std::string(":/\\?*\"|%<>")) {
		EXPECT_FALSE((String("a") + char32_t(c) + "b").is_valid_filename()) << c;
	}
}

TEST(UStringPaths, NodeNames) {
	EXPECT_EQ(String("a.b:c@d/e%f").validate_node_name(), String("a_b_c_d_e_f"));
	EXPECT_EQ(String("say \"hi\"").validate_node_name(), String("say _hi_"));

	// A valid name comes back sharing its buffer; a changed one has its own.
	const String valid = "Player2";
	const String same = valid.validate_node_name();
	EXPECT_EQ(same.get_data(), valid.get_data());
	const String invalid = "a.b";
	const String fixed = invalid.validate_node_name();
	EXPECT_NE(fixed.get_data(), invalid.get_data());
	EXPECT_EQ(invalid, String("a.b"));

	EXPECT_EQ(String::get_invalid_node_name_characters(), String(". : @ / \" %"));
	EXPECT_EQ(String::get_invalid_node_name_characters().length(), 11);
	EXPECT_EQ(String::get_invalid_node_name_characters(true), String(". : / \" %"));
}

// ---------------------------------------------------------------------------
// Identifiers.

TEST(UStringPaths, AsciiIdentifiers) {
	struct Case {
		const char *text;
		bool valid;
	};
	const Case cases[] = {
		{ "_", true },
		{ "a1", true },
		{ "_private", true },
		{ "CamelCase_9", true },
		{ "", false },
		{ "1a", false },
		{ "a-b", false },
		{ "a b", false },
		{ "\xC3\xA9", false }, // é
	};
	for (const Case &c : cases) {
		EXPECT_EQ(u8(c.text).is_valid_ascii_identifier(), c.valid) << c.text;
	}

	EXPECT_EQ(String::validate_ascii_identifier(""), String("_"));
	EXPECT_EQ(String::validate_ascii_identifier("9abc"), String("_9abc"));
	EXPECT_EQ(String::validate_ascii_identifier("a-b c"), String("a_b_c"));
	EXPECT_EQ(String::validate_ascii_identifier(u8("é1")), String("_1"));
	EXPECT_EQ(String::validate_ascii_identifier("ok_1"), String("ok_1"));
	EXPECT_TRUE(String::validate_ascii_identifier(u8("9 é-x")).is_valid_ascii_identifier());
}

TEST(UStringPaths, UnicodeIdentifiers) {
	struct Case {
		const char *text;
		bool valid;
	};
	const Case cases[] = {
		{ "\xC3\xA9", true }, // é
		{ "_", true },
		{ "_1", true },
		{ "\xCE\xB1\xCE\xB2\xCE\xB3", true }, // αβγ
		{ "\xE5\x90\x8D\xE5\x89\x8D", true }, // 名前
		{ "a\xCC\x81", true }, // a + combining acute: continue only
		{ "\xCC\x81" "a", false }, // combining acute cannot start
		{ "", false },
		{ "1a", false },
		{ "-x", false },
		{ "a b", false },
		{ "\xF0\x9F\x98\x80", false }, // an emoji
	};
	for (const Case &c : cases) {
		EXPECT_EQ(u8(c.text).is_valid_unicode_identifier(), c.valid) << c.text;
	}

	EXPECT_EQ(String::validate_unicode_identifier(""), String("_"));
	EXPECT_EQ(String::validate_unicode_identifier("-x"), String("__x"));
	EXPECT_EQ(String::validate_unicode_identifier("9a"), String("_9a"));
	EXPECT_EQ(String::validate_unicode_identifier(u8("é1")), u8("é1"));
	EXPECT_EQ(String::validate_unicode_identifier(u8("a b\xF0\x9F\x98\x80")), String("a_b_"));
}

TEST(UStringPaths, IdentifierClassBoundaries) {
	// The ends of both tables and the edges of a few ranges.
	EXPECT_TRUE(is_unicode_identifier_start('A'));
	EXPECT_TRUE(is_unicode_identifier_start('Z'));
	EXPECT_FALSE(is_unicode_identifier_start('@'));
	EXPECT_FALSE(is_unicode_identifier_start('['));
	EXPECT_TRUE(is_unicode_identifier_start('_'));
	EXPECT_FALSE(is_unicode_identifier_start('0'));
	EXPECT_FALSE(is_unicode_identifier_start(0xD7)); // multiplication sign between two letter ranges
	EXPECT_TRUE(is_unicode_identifier_start(0x31350));
	EXPECT_TRUE(is_unicode_identifier_start(0x33479)); // last start code point
	EXPECT_FALSE(is_unicode_identifier_start(0x3347A));

	EXPECT_TRUE(is_unicode_identifier_continue('0'));
	EXPECT_TRUE(is_unicode_identifier_continue('9'));
	EXPECT_FALSE(is_unicode_identifier_continue('/'));
	EXPECT_TRUE(is_unicode_identifier_continue('_'));
	EXPECT_TRUE(is_unicode_identifier_continue(0x301)); // combining acute accent
	EXPECT_TRUE(is_unicode_identifier_continue(0xE0100)); // first variation selector supplement
	EXPECT_TRUE(is_unicode_identifier_continue(0xE01EF)); // last continue code point
	EXPECT_FALSE(is_unicode_identifier_continue(0xE01F0));

	for (char32_t c : { char32_t(0), char32_t(' '), char32_t(0xD800), char32_t(0x10FFFF), char32_t(0x110000), char32_t(0xFFFFFFFF) }) {
		EXPECT_FALSE(is_unicode_identifier_start(c)) << uint32_t(c);
		EXPECT_FALSE(is_unicode_identifier_continue(c)) << uint32_t(c);
	}
	// Every start character can also continue a name.
	for (char32_t c = 0; c <= 0x10FFFF; c++) {
		if (is_unicode_identifier_start(c)) {
			EXPECT_TRUE(is_unicode_identifier_continue(c)) << uint32_t(c);
		}
	}
}

// ---------------------------------------------------------------------------
// Addresses and colours.

TEST(UStringPaths, IpAddresses) {
	struct Case {
		const char *text;
		bool valid;
	};
	const Case cases[] = {
		{ "127.0.0.1", true },
		{ "0.0.0.0", true },
		{ "255.255.255.255", true },
		{ "256.0.0.1", false },
		{ "1.2.3", false },
		{ "1.2.3.4.5", false },
		{ "1..3.4", false },
		{ "1.2.3.4 ", false },
		{ "a.b.c.d", false },
		{ "", false },
		{ "::", true },
		{ "::1", true },
		{ "fe80::1", true },
		{ "2001:db8:0:0:0:0:2:1", true },
		{ "2001:DB8::2:1", true },
		{ "1:2:3:4:5:6:7::", true },
		{ "::ffff:192.168.0.1", true },
		{ "1:2:3:4:5:6:1.2.3.4", false }, // A dotted tail only in the mapped form.
		{ "0:0:0:0:0:ffff:1.2.3.4", true },
		{ "1:2:3:4:5:6:7:8:9", false },
		{ "1:2:3:4:5:6:7", false },
		{ "1::2::3", false },
		{ ":1:2:3:4:5:6:7", false },
		{ "1:", false },
		{ "12345::1", false },
		{ "g::1", false },
		{ "::1.2.3.256", false },
		// 39 characters is the longest text looked at; 40 is refused outright.
		{ "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true },
		{ "0000:0000:0000:0000:0000:ffff:100.2.3.4", true },
		{ "0000:0000:0000:0000:0000:ffff:100.2.3.40", false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_ip_address(), c.valid) << c.text;
		EXPECT_EQ(IPAddress::is_valid_ip_address(c.text), c.valid) << c.text;
	}
}

TEST(UStringPaths, HtmlColors) {
	struct Case {
		const char *text;
		bool valid;
	};
	const Case cases[] = {
		{ "#fff", true },
		{ "fff", true },
		{ "#ffff", true },
		{ "a0B1c2", true },
		{ "#a0B1c2d3", true },
		{ "#", false },
		{ "", false },
		{ "ff", false },
		{ "#fffff", false },
		{ "#fffffff", false },
		{ "#fffffffff", false },
		{ "##fff", false },
		{ "#ggg", false },
		{ "red", false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_html_color(), c.valid) << c.text;
	}
}

} // namespace
