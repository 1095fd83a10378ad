#include "core/io/ip_address.h"

#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Reports {
	Reports() { testing::internal::CaptureStderr(); }
	std::string take() { return testing::internal::GetCapturedStderr(); }
};

struct TextCase {
	const char *text;
	bool valid;
	const char *printed; // Text form when valid.
};

TEST(IPAddress, ParsesAndPrintsTexts) {
	const TextCase cases[] = {
		{ "127.000.000.001", true, "127.0.0.1" },
		{ "0000001.2.3.4", true, "1.2.3.4" },
		{ "255.255.255.255", true, "255.255.255.255" },
		{ "::", true, "0:0:0:0:0:0:0:0" },
		{ "::1", true, "0:0:0:0:0:0:0:1" },
		{ "1::", true, "1:0:0:0:0:0:0:0" },
		{ "fe80::1:2", true, "fe80:0:0:0:0:0:1:2" },
		{ "1:2:3:4:5:6:7:8", true, "1:2:3:4:5:6:7:8" },
		{ "1::2:3:4:5:6:7:8", true, "1:2:3:4:5:6:7:8" },
		{ "::1:2:3:4:5:6:7", true, "0:1:2:3:4:5:6:7" },
		{ "1:2:3:4:5:6:7::", true, "1:2:3:4:5:6:7:0" },
		{ "ABCD:00ef::", true, "abcd:ef:0:0:0:0:0:0" },
		{ "::ffff:10.0.0.1", true, "10.0.0.1" },
		{ "::FFFF:192.168.0.1", true, "192.168.0.1" },
		{ "0:0:0:0:0:ffff:1.2.3.4", true, "1.2.3.4" },
		{ "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff" },
		{ "256.1.1.1", false, "" },
		{ "1.2.3", false, "" },
		{ "1.2.3.4.5", false, "" },
		{ "1..2.3", false, "" },
		{ ".1.2.3", false, "" },
		{ "1.2.3.4.", false, "" },
		{ "1.2.3.a", false, "" },
		{ "1:2:3:4:5:6:7", false, "" },
		{ "1:::2", false, "" },
		{ "1::2::3", false, "" },
		{ ":1", false, "" },
		{ "1:", false, "" },
		{ "12345::", false, "" },
		{ "::1.2.3.4", false, "" },
		{ "1::ffff:1.2.3.4", false, "" },
		{ "0:0:0:0:ffff:1.2.3.4", false, "" },
		{ "::1:2:3:4:5:6:7:8", false, "" },
		{ "1:2:3:4:5:6:7:8::", false, "" },
		{ "g::1", false, "" },
	};
	for (const TextCase &c : cases) {
		Reports reports;
		IPAddress address{ String(c.text) };
		const std::string printed = reports.take();
		EXPECT_EQ(address.is_valid(), c.valid) << c.text;
		EXPECT_FALSE(address.is_wildcard()) << c.text;
		EXPECT_EQ(IPAddress::is_valid_ip_address(c.text), c.valid) << c.text;
		if (c.valid) {
			EXPECT_EQ(String(address), String(c.printed)) << c.text;
			EXPECT_TRUE(printed.empty()) << printed;
			// The text form reads back as the same address.
			EXPECT_TRUE(IPAddress(String(address)) == address) << c.text;
		} else {
			EXPECT_EQ(String(address), String()) << c.text;
			const bool v6 = std::string(c.text).find(':') != std::string::npos;
			EXPECT_NE(printed.find(v6 ? "Invalid IPv6 address: " : "Invalid IPv4 address: "), std::string::npos) << c.text << printed;
		}
	}
}

TEST(IPAddress, LengthLimitsReportWithoutParsing) {
	const char *texts[] = {
		"ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffff", // 40 characters with ':'.
		"1234567890123456", // 16 characters without ':'.
	};
	for (const char *text : texts) {
		Reports reports;
		IPAddress address{ String(text) };
		const std::string printed = reports.take();
		EXPECT_FALSE(address.is_valid());
		EXPECT_NE(printed.find("Invalid IP address."), std::string::npos) << printed;
		EXPECT_EQ(printed.find("Condition"), std::string::npos) << printed;
		EXPECT_FALSE(IPAddress::is_valid_ip_address(text));
	}
}

TEST(IPAddress, WildcardIsNeverValid) {
	IPAddress any{ String("*") };
	EXPECT_TRUE(any.is_wildcard());
	EXPECT_FALSE(any.is_valid());
	EXPECT_EQ(String(any), String("*"));
	EXPECT_FALSE(IPAddress::is_valid_ip_address("*"));
	EXPECT_FALSE(any == any);

	// "::" is the all-zero address, not the wildcard.
	IPAddress zero{ String("::") };
	EXPECT_TRUE(zero.is_valid());
	EXPECT_FALSE(zero.is_wildcard());
}

TEST(IPAddress, EqualityNeedsTwoValidAddresses) {
	IPAddress a{ String("1.2.3.4") };
	IPAddress b(1, 2, 3, 4);
	EXPECT_TRUE(a == b);
	EXPECT_FALSE(a != b);
	IPAddress invalid;
	EXPECT_FALSE(invalid == invalid);
	EXPECT_TRUE(invalid != a);
	EXPECT_FALSE(IPAddress(String("::1")) == IPAddress(String("::2")));
}

TEST(IPAddress, FourNumberConstructor) {
	IPAddress v4(192 + 256, 168, 1, 2); // Only the low byte of each part counts.
	EXPECT_TRUE(v4.is_valid());
	EXPECT_TRUE(v4.is_ipv4());
	EXPECT_EQ(String(v4), String("192.168.1.2"));

	IPAddress v6(0, 0, 0, 1, true);
	EXPECT_FALSE(v6.is_ipv4());
	EXPECT_EQ(String(v6), String("0:0:0:0:0:0:0:1"));
	IPAddress words(0x20010db8, 0, 0x00010002, 0xabcdef01, true);
	EXPECT_EQ(String(words), String("2001:db8:0:0:1:2:abcd:ef01"));
}

TEST(IPAddress, ByteAccessors) {
	const uint8_t v4_bytes[4] = { 10, 0, 0, 7 };
	IPAddress address;
	address.set_ipv4(v4_bytes);
	EXPECT_TRUE(address.is_valid());
	EXPECT_TRUE(address.is_ipv4());
	EXPECT_EQ(address.get_ipv4()[3], 7);
	EXPECT_EQ(address.get_ipv6()[10], 0xFF);
	EXPECT_EQ(String(address), String("10.0.0.7"));

	uint8_t v6_bytes[16] = {};
	v6_bytes[0] = 0xfe;
	v6_bytes[1] = 0x80;
	v6_bytes[15] = 1;
	address.set_ipv6(v6_bytes);
	EXPECT_FALSE(address.is_ipv4());
	EXPECT_EQ(String(address), String("fe80:0:0:0:0:0:0:1"));

	Reports reports;
	const uint8_t *tail = address.get_ipv4();
	const std::string printed = reports.take();
	EXPECT_EQ(tail, address.get_ipv6() + 12);
	EXPECT_NE(printed.find("IPv4 requested, but current IP is IPv6."), std::string::npos) << printed;

	address.clear();
	EXPECT_FALSE(address.is_valid());
	EXPECT_EQ(String(address), String());
}

} // namespace
