#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// UTF-8 source text to String (the implicit conversion would read Latin-1).
String u8(const char *p_text) {
	return String::from_utf8(p_text);
}

Bytes bytes_of(const Vector<uint8_t> &p_vec) {
	return p_vec.size() ? Bytes(p_vec.ptr(), p_vec.ptr() + p_vec.size()) : Bytes();
}

struct Report {
	std::string function, error, message;
};

// Records the error reports raised during a test.
class UStringEscapeReports : public testing::Test {
protected:
	std::vector<Report> reports;
	ErrorHandlerList record;
	bool saved_ready = false;

	static void _record(void *p_userdata, const char *p_function, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
		static_cast<UStringEscapeReports *>(p_userdata)->reports.push_back({ p_function, p_error, p_message });
	}

	void SetUp() override {
		saved_ready = os_printing_ready;
		os_printing_ready = true;
		record.errfunc = _record;
		record.userdata = this;
		add_error_handler(&record);
		testing::internal::CaptureStderr();
		testing::internal::CaptureStdout();
	}
	void TearDown() override {
		testing::internal::GetCapturedStdout();
		testing::internal::GetCapturedStderr();
		remove_error_handler(&record);
		os_printing_ready = saved_ready;
	}
};

// ---------------------------------------------------------------------------
// C and JSON escapes.

TEST(UStringEscape, CEscape) {
	// The backslash is doubled first, so the escapes added later keep single ones.
	EXPECT_EQ(String("\\\n\"").c_escape(), String("\\\\\\n\\\""));
	EXPECT_EQ(String("\a\b\f\n\r\t\v'\"").c_escape(), String("\\a\\b\\f\\n\\r\\t\\v\\'\\\""));
	// Other control characters stay as they are.
	EXPECT_EQ(String("\x01\x1b").c_escape(), String("\x01\x1b"));
	EXPECT_EQ(String("").c_escape(), String(""));
	EXPECT_EQ(u8("é").c_escape(), u8("é"));
}

TEST(UStringEscape, CUnescape) {
	EXPECT_EQ(String("\\a\\b\\f\\n\\r\\t\\v\\'\\\"\\\\").c_unescape(), String("\a\b\f\n\r\t\v'\"\\"));
	// "\\n" is replaced before "\\\\": backslash, backslash, n gives a backslash and a line feed.
	EXPECT_EQ(String("\\\\n").c_unescape(), String("\\\n"));
	// Unknown escapes and a lone trailing backslash stay.
	EXPECT_EQ(String("\\x41\\").c_unescape(), String("\\x41\\"));
	EXPECT_EQ(String("").c_unescape(), String(""));
}

TEST(UStringEscape, CEscapeRoundTrips) {
	// Texts without a backslash followed by an escape letter come back unchanged.
	const char *texts[] = { "plain", "tab\there", "quote \" and ' both", "line\nfeed\r\n", "\a\b\f\v", "" };
	for (const char *text : texts) {
		EXPECT_EQ(String(text).c_escape().c_unescape(), String(text)) << text;
	}
	EXPECT_EQ(u8("añ\tö").c_escape().c_unescape(), u8("añ\tö"));
}

TEST(UStringEscape, BackslashAndQuoteAndJson) {
	EXPECT_EQ(String("a\\b\"c'").escape_backslash_and_quote(), String("a\\\\b\\\"c'"));

	EXPECT_EQ(String("\v").json_escape(), String("\\v"));
	EXPECT_EQ(String("\\\b\f\n\r\t\"").json_escape(), String("\\\\\\b\\f\\n\\r\\t\\\""));
	// No \a, no single-quote escape, no \u form for other control characters.
	EXPECT_EQ(String("\a'\x01").json_escape(), String("\a'\x01"));
	EXPECT_EQ(u8("é").json_escape(), u8("é"));
}

// ---------------------------------------------------------------------------
// XML.

TEST(UStringEscape, XmlEscape) {
	EXPECT_EQ(String("<a>&").xml_escape(), String("&lt;a&gt;&amp;"));
	EXPECT_EQ(String("'\"").xml_escape(), String("'\""));
	EXPECT_EQ(String("'\"").xml_escape(true), String("&apos;&quot;"));
	// "&" goes first, so entities produced later are not escaped twice.
	EXPECT_EQ(String("&lt;").xml_escape(), String("&amp;lt;"));
}

TEST(UStringEscape, XmlUnescape) {
	struct Case {
		const char *text;
		const char *expected;
	};
	const Case cases[] = {
		{ "&lt;&#65;&#x42;&amp;&foo;", "<AB&&foo;" },
		{ "&gt;&apos;&quot;", ">'\"" },
		{ "&#0;", "&#0;" },
		{ "&#x;", "&#x;" },
		{ "&#x0;", "&#x0;" },
		{ "a&lt", "a&lt" },
		{ "&lt", "&lt" },
		{ "&", "&" },
		{ "&&lt;", "&<" },
		{ "&LT;", "&LT;" },
		{ "&#;", "&#;" },
		{ "&#12a;", "&#12a;" },
		{ "&#65", "&#65" },
		{ "&#x41", "&#x41" },
		{ "&#x4g;", "&#x4g;" },
		{ "&#X41;", "&#X41;" },
		{ "&#x00041;", "A" },
		{ "&#0065;", "A" },
		{ "x&#x61;y&#98;z", "xaybz" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).xml_unescape(), String(c.expected)) << c.text;
	}

	// Values are written unchecked, up to 32 bits.
	EXPECT_EQ(String("&#xE9;&#x1F600;").xml_unescape(), u8("é\xF0\x9F\x98\x80"));
	EXPECT_EQ(String("&#4294967295;").xml_unescape()[0], char32_t(0xFFFFFFFF));
	EXPECT_EQ(String("&#4294967296;").xml_unescape(), String("&#4294967296;"));
	EXPECT_EQ(String("&#xFFFFFFFF;").xml_unescape()[0], char32_t(0xFFFFFFFF));
	EXPECT_EQ(String("&#xD800;").xml_unescape()[0], char32_t(0xD800));
	// A ninth hexadecimal digit would need more than 32 bits; leading zeros do not count.
	EXPECT_EQ(String("&#x100000000;").xml_unescape(), String("&#x100000000;"));
	EXPECT_EQ(String("&#x000000041;").xml_unescape(), String("A"));

	// A round trip through the escape with quotes.
	const String text = u8("<tag attr=\"x\" other='y'>a & b</tag> é");
	EXPECT_EQ(text.xml_escape(true).xml_unescape(), text);
}

TEST_F(UStringEscapeReports, XmlUnescapeOverlongDecimalReference) {
	// Too long for 64 bits: the integer reader reports once and the reference stays as text.
	EXPECT_EQ(String("a&#99999999999999999999;b").xml_unescape(), String("a&#99999999999999999999;b"));
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_NE(reports[0].error.find("overflow"), std::string::npos) << reports[0].error;
	reports.clear();
	// Above 32 bits but within 64: refused without a report.
	EXPECT_EQ(String("&#99999999999;").xml_unescape(), String("&#99999999999;"));
	EXPECT_TRUE(reports.empty());
}

TEST(UStringEscape, AsTextKey) {
	EXPECT_EQ(String("name").as_text_key(), String("name"));
	EXPECT_EQ(String("a/b.c-d_e").as_text_key(), String("a/b.c-d_e"));
	EXPECT_EQ(String("").as_text_key(), String(""));
	EXPECT_EQ(String("a b").as_text_key(), String("\"a b\""));
	EXPECT_EQ(String("x=1").as_text_key(), String("\"x=1\""));
	for (const char *key : { "a;b", "a[0]", "b]", "q\"", "tab\t", "~\x7f" }) {
		EXPECT_TRUE(String(key).as_text_key().begins_with("\"")) << key;
	}
	EXPECT_EQ(String("say \"hi\"\\").as_text_key(), String("\"say \\\"hi\\\"\\\\\""));
	EXPECT_EQ(u8("é").as_text_key(), u8("\"é\""));
}

// ---------------------------------------------------------------------------
// URIs.

TEST(UStringEscape, UriEncode) {
	EXPECT_EQ(u8("a b/é").uri_encode(), String("a%20b%2F%C3%A9"));
	EXPECT_EQ(String("AZaz09-._~").uri_encode(), String("AZaz09-._~"));
	EXPECT_EQ(String("+%&?=#").uri_encode(), String("%2B%25%26%3F%3D%23"));
	EXPECT_EQ(String("").uri_encode(), String(""));
}

TEST(UStringEscape, UriDecode) {
	EXPECT_EQ(String("a+b%20c%2Fd").uri_decode(), String("a b c/d"));
	EXPECT_EQ(String("a+b%20c%2Fd").uri_file_decode(), String("a+b c/d"));
	// Bad or lower-case escapes stay as they are.
	for (const char *text : { "%zz", "%4!", "%2f", "%", "%4", "a%", "100%" }) {
		EXPECT_EQ(String(text).uri_decode(), String(text)) << text;
	}
	// A decoded 0 byte ends the text.
	EXPECT_EQ(String("a%00b").uri_decode(), String("a"));
	// Multi-byte sequences are put back together.
	EXPECT_EQ(String("%C3%A9t%C3%A9").uri_decode(), u8("été"));
	// Non-ASCII text that was never encoded passes through.
	EXPECT_EQ(u8("é+").uri_decode(), u8("é "));
	EXPECT_EQ(String("").uri_decode(), String(""));
}

TEST(UStringEscape, UriRoundTrips) {
	const char *texts[] = { "plain", "with space+plus", "100%", "a/b?c=d&e#f", "\xE2\x82\xAC \xF0\x9F\x98\x80", "%2f" };
	for (const char *text : texts) {
		EXPECT_EQ(u8(text).uri_encode().uri_decode(), u8(text)) << text;
		EXPECT_EQ(u8(text).uri_encode().uri_file_decode(), u8(text)) << text;
	}
}

TEST_F(UStringEscapeReports, UriDecodeOfMalformedUtf8) {
	// Decoded bytes that are not UTF-8 are replaced, with a report.
	const String decoded = String("a%FFb").uri_decode();
	EXPECT_EQ(decoded, u8("a\xEF\xBF\xBD" "b"));
}

TEST(UStringEscape, DecomposeUrl) {
	String scheme, host, path, fragment;
	int port = -1;

	EXPECT_EQ(String("Ftp://Host-A:8080/a/b?x=1#top").decompose_url(scheme, host, port, path, fragment), OK);
	EXPECT_EQ(scheme, String("ftp://"));
	EXPECT_EQ(host, String("host-a"));
	EXPECT_EQ(port, 8080);
	EXPECT_EQ(path, String("/a/b?x=1"));
	EXPECT_EQ(fragment, String("top"));

	// Every output is cleared first.
	EXPECT_EQ(String("example.com").decompose_url(scheme, host, port, path, fragment), OK);
	EXPECT_EQ(scheme, String(""));
	EXPECT_EQ(host, String("example.com"));
	EXPECT_EQ(port, 0);
	EXPECT_EQ(path, String(""));
	EXPECT_EQ(fragment, String(""));

	// User information is dropped.
	EXPECT_EQ(String("https://user:pw@Example.org:443/x").decompose_url(scheme, host, port, path, fragment), OK);
	EXPECT_EQ(scheme, String("https://"));
	EXPECT_EQ(host, String("example.org"));
	EXPECT_EQ(port, 443);
	EXPECT_EQ(path, String("/x"));

	// IPv6 literals keep their colons.
	EXPECT_EQ(String("ws://[::1]:9000/chat").decompose_url(scheme, host, port, path, fragment), OK);
	EXPECT_EQ(host, String("::1"));
	EXPECT_EQ(port, 9000);
	EXPECT_EQ(path, String("/chat"));
	EXPECT_EQ(String("[FE80::1]").decompose_url(scheme, host, port, path, fragment), OK);
	EXPECT_EQ(host, String("fe80::1"));
	EXPECT_EQ(port, 0);

	// A scheme with other characters is not a scheme; the text is then a host with a bad port.
	EXPECT_EQ(String("a_b://host").decompose_url(scheme, host, port, path, fragment), ERR_INVALID_PARAMETER);
	EXPECT_EQ(scheme, String(""));
	EXPECT_EQ(path, String("//host"));
	EXPECT_EQ(host, String("a_b"));
	EXPECT_EQ(String("svn+ssh.x-1://h").decompose_url(scheme, host, port, path, fragment), OK);
	EXPECT_EQ(scheme, String("svn+ssh.x-1://"));
}

TEST(UStringEscape, DecomposeUrlRefusals) {
	String scheme, host, path, fragment;
	int port = -1;

	// Out-of-range ports are stored before the refusal.
	EXPECT_EQ(String("http://h:0/p").decompose_url(scheme, host, port, path, fragment), ERR_INVALID_PARAMETER);
	EXPECT_EQ(port, 0);
	EXPECT_EQ(String("http://h:70000/p#f").decompose_url(scheme, host, port, path, fragment), ERR_INVALID_PARAMETER);
	EXPECT_EQ(port, 70000);
	// What was filled in until then keeps its value.
	EXPECT_EQ(scheme, String("http://"));
	EXPECT_EQ(host, String("h"));
	EXPECT_EQ(path, String("/p"));
	EXPECT_EQ(fragment, String("f"));
	EXPECT_EQ(String("h:65535").decompose_url(scheme, host, port, path, fragment), OK);
	EXPECT_EQ(port, 65535);

	const char *refused[] = { "a:b:c", "http://h:", "http://h:8x", "http://h:-1", "http://:80", "http://", "", "http://user@/p", "[::1", "http://[]:80" };
	for (const char *url : refused) {
		EXPECT_EQ(String(url).decompose_url(scheme, host, port, path, fragment), ERR_INVALID_PARAMETER) << url;
	}
}

// ---------------------------------------------------------------------------
// Hexadecimal.

TEST(UStringEscape, HexEncodeBuffer) {
	const uint8_t bytes[] = { 0x00, 0x0a, 0xff, 0x7f, 0x80 };
	EXPECT_EQ(String::hex_encode_buffer(bytes, 5), String("000aff7f80"));
	EXPECT_EQ(String::hex_encode_buffer(bytes, 0), String(""));
	const uint8_t md5[16] = { 0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04, 0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e };
	EXPECT_EQ(String::md5_hex_of_digest(md5), String("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST(UStringEscape, HexDecode) {
	EXPECT_EQ(bytes_of(String("0aFF").hex_decode()), Bytes({ 0x0a, 0xff }));
	EXPECT_EQ(bytes_of(String("00ab7F80").hex_decode()), Bytes({ 0x00, 0xab, 0x7f, 0x80 }));
	EXPECT_TRUE(String("").hex_decode().is_empty());

	// Round trip of every byte value.
	uint8_t all[256];
	for (int i = 0; i < 256; i++) {
		all[i] = uint8_t(i);
	}
	const Vector<uint8_t> decoded = String::hex_encode_buffer(all, 256).hex_decode();
	ASSERT_EQ(decoded.size(), 256);
	for (int i = 0; i < 256; i++) {
		EXPECT_EQ(decoded[i], all[i]);
	}
}

TEST_F(UStringEscapeReports, HexDecodeUnevenLength) {
	EXPECT_TRUE(String("abc").hex_decode().is_empty());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "hex_decode");
	EXPECT_EQ(reports[0].error, "Condition \"length() % 2 != 0\" is true. Returning: Vector<uint8_t>()");
	EXPECT_EQ(reports[0].message, "Hexadecimal string of uneven length.");
}

TEST_F(UStringEscapeReports, HexDecodeInvalidCharacter) {
	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "0g", "Invalid hexadecimal character \"g\" at index 0." },
		{ "g0", "Invalid hexadecimal character \"g\" at index 0." },
		{ "00ff0x", "Invalid hexadecimal character \"x\" at index 4." },
		{ "00 1", "Invalid hexadecimal character \" \" at index 2." },
		{ "zz", "Invalid hexadecimal character \"z\" at index 0." },
	};
	for (const Case &c : cases) {
		reports.clear();
		EXPECT_TRUE(String(c.text).hex_decode().is_empty()) << c.text;
		ASSERT_EQ(reports.size(), 1u) << c.text;
		EXPECT_EQ(reports[0].function, "hex_decode");
		EXPECT_EQ(reports[0].error, "Method/function failed. Returning: Vector<uint8_t>()");
		EXPECT_EQ(reports[0].message, c.message);
	}
	reports.clear();
	EXPECT_TRUE(u8("0é").hex_decode().is_empty());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].message, "Invalid hexadecimal character \"\xC3\xA9\" at index 0.");
}

// ---------------------------------------------------------------------------
// Digests.

TEST(UStringEscape, DigestTexts) {
	struct Case {
		const char *text;
		const char *md5;
		const char *sha1;
		const char *sha256;
	};
	const Case cases[] = {
		{ "", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
				"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
		{ "abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
				"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
		// The digest is taken over the UTF-8 bytes.
		{ "\xC3\xA9", "66ddcd97cfdeabb2f6fb8a999b4bc76f", "bf15be717ac1b080b4f1c456692825891ff5073d",
				"4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c" },
	};
	for (const Case &c : cases) {
		const String text = u8(c.text);
		EXPECT_EQ(text.md5_text(), String(c.md5)) << c.text;
		EXPECT_EQ(text.sha1_text(), String(c.sha1)) << c.text;
		EXPECT_EQ(text.sha256_text(), String(c.sha256)) << c.text;
		EXPECT_EQ(String::hex_encode_buffer(text.md5_buffer().ptr(), 16), String(c.md5)) << c.text;
		EXPECT_EQ(String::hex_encode_buffer(text.sha1_buffer().ptr(), 20), String(c.sha1)) << c.text;
		EXPECT_EQ(String::hex_encode_buffer(text.sha256_buffer().ptr(), 32), String(c.sha256)) << c.text;
	}
}

TEST(UStringEscape, DigestBufferSizes) {
	for (const String &text : { String(""), String("x"), String("a longer text that spans more than one block of sixty-four bytes, to be sure") }) {
		EXPECT_EQ(text.md5_buffer().size(), 16);
		EXPECT_EQ(text.sha1_buffer().size(), 20);
		EXPECT_EQ(text.sha256_buffer().size(), 32);
	}
}

} // namespace
