#include "core/io/ip.h"

#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "tests/core/io/net_platform_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

std::string captured(const std::function<void()> &p_call) {
	testing::internal::CaptureStderr();
	p_call();
	return testing::internal::GetCapturedStderr();
}

// Waits until the slot leaves RESOLVER_STATUS_WAITING, or gives up after a
// generous while so that a broken queue fails instead of hanging.
IP::ResolverStatus wait_for_slot(IP *p_ip, IP::ResolverID p_id) {
	for (int i = 0; i < 2000; i++) {
		const IP::ResolverStatus status = p_ip->get_resolve_item_status(p_id);
		if (status != IP::RESOLVER_STATUS_WAITING) {
			return status;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return IP::RESOLVER_STATUS_WAITING;
}

// A resolver with a fixed table of names: "db1" has two addresses, "bad"
// only an invalid one, every other name none. Lookups are counted, and a
// lookup of "slow" waits until the test opens the gate.
class TableIP : public IP {
	ZVCLASS(TableIP, IP);

public:
	mutable std::atomic<int> lookups{ 0 };
	mutable std::atomic<bool> slow_started{ false };
	std::atomic<bool> gate_open{ true };

	void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const override {
		lookups++;
		if (p_hostname == "slow") {
			slow_started = true;
			while (!gate_open.load()) {
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
			r_addresses.push_back(IPAddress("10.0.0.9"));
		} else if (p_hostname == "db1") {
			if (p_type != TYPE_IPV6) {
				r_addresses.push_back(IPAddress("10.0.0.1"));
			}
			if (p_type != TYPE_IPV4) {
				r_addresses.push_back(IPAddress("fe80::1"));
			}
		} else if (p_hostname == "other") {
			r_addresses.push_back(IPAddress("10.0.0.2"));
		} else if (p_hostname == "bad") {
			r_addresses.push_back(IPAddress());
		}
	}

	void get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const override {
		InterfaceInfo first;
		first.name = "eth0";
		first.friendly = "Ethernet";
		first.index = "2";
		first.addresses.push_back(IPAddress("192.168.1.5"));
		first.addresses.push_back(IPAddress("fe80::5"));
		r_interfaces->insert(first.name, first);
		InterfaceInfo second;
		second.name = "lo";
		second.friendly = "Loopback";
		second.index = "1";
		second.addresses.push_back(IPAddress("127.0.0.1"));
		r_interfaces->insert(second.name, second);
	}

	using IP::_get_local_addresses;
	using IP::_get_local_interfaces;

	static IP *create_table() { return memnew(TableIP); }
	static void install() { _create = create_table; }
	static void remove() { _create = nullptr; }
};

} // namespace

class IPResolverTest : public ObjectModelTest {
protected:
	TableIP *ip = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		TableIP::install();
		ip = static_cast<TableIP *>(IP::create());
		ASSERT_NE(ip, nullptr);
	}
	void TearDown() override {
		if (ip != nullptr) {
			ip->gate_open = true;
			memdelete(ip);
		}
		TableIP::remove();
		ObjectModelTest::TearDown();
	}
};

TEST_F(IPResolverTest, CreateReportsWithoutFactoryAndWhenSingletonExists) {
	EXPECT_EQ(IP::get_singleton(), ip);
	std::string err = captured([] { EXPECT_EQ(IP::create(), nullptr); });
	EXPECT_NE(err.find("IP singleton already exists."), std::string::npos) << err;

	memdelete(ip);
	ip = nullptr;
	EXPECT_EQ(IP::get_singleton(), nullptr);
	TableIP::remove();
	err = captured([] { EXPECT_EQ(IP::create(), nullptr); });
	EXPECT_NE(err.find("Parameter \"_create\" is null."), std::string::npos) << err;
}

TEST_F(IPResolverTest, ImmediateResolutionFiltersByTypeAndCaches) {
	struct Case {
		IP::Type type;
		Vector<String> expected;
	};
	const Case cases[] = {
		{ IP::TYPE_ANY, { "10.0.0.1", "fe80:0:0:0:0:0:0:1" } },
		{ IP::TYPE_IPV4, { "10.0.0.1" } },
		{ IP::TYPE_IPV6, { "fe80:0:0:0:0:0:0:1" } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(ip->resolve_hostname_addresses("db1", c.type), c.expected) << int(c.type);
	}
	EXPECT_EQ(ip->lookups.load(), 3);
	// Each type was cached under its own key: no further lookups.
	for (const Case &c : cases) {
		EXPECT_EQ(ip->resolve_hostname_addresses("db1", c.type), c.expected) << int(c.type);
	}
	EXPECT_EQ(ip->lookups.load(), 3);
	EXPECT_EQ(String(ip->resolve_hostname("db1")), String("10.0.0.1"));
	EXPECT_EQ(ip->lookups.load(), 3);

	// Failures are not cached: every call looks again.
	EXPECT_TRUE(ip->resolve_hostname_addresses("nowhere").is_empty());
	EXPECT_FALSE(ip->resolve_hostname("nowhere").is_valid());
	EXPECT_EQ(ip->lookups.load(), 5);
}

TEST_F(IPResolverTest, ClearCacheByNameOrEntirely) {
	ip->resolve_hostname_addresses("db1", IP::TYPE_IPV4);
	ip->resolve_hostname_addresses("db1", IP::TYPE_ANY);
	ip->resolve_hostname_addresses("other", IP::TYPE_ANY);
	ASSERT_EQ(ip->lookups.load(), 3);

	ip->clear_cache("db1");
	ip->resolve_hostname_addresses("other", IP::TYPE_ANY);
	EXPECT_EQ(ip->lookups.load(), 3) << "other names stay cached";
	ip->resolve_hostname_addresses("db1", IP::TYPE_IPV4);
	ip->resolve_hostname_addresses("db1", IP::TYPE_ANY);
	EXPECT_EQ(ip->lookups.load(), 5) << "both types of the name were dropped";

	ip->clear_cache();
	ip->resolve_hostname_addresses("other", IP::TYPE_ANY);
	ip->resolve_hostname_addresses("db1", IP::TYPE_ANY);
	EXPECT_EQ(ip->lookups.load(), 7);
}

TEST_F(IPResolverTest, QueuedRequestsResolveOnTheThread) {
	const IP::ResolverID good = ip->resolve_hostname_queue_item("db1");
	const IP::ResolverID none = ip->resolve_hostname_queue_item("nowhere");
	EXPECT_EQ(good, 0);
	EXPECT_EQ(none, 1);

	ASSERT_EQ(wait_for_slot(ip, good), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(String(ip->get_resolve_item_address(good)), String("10.0.0.1"));
	Array expected;
	expected.push_back("10.0.0.1");
	expected.push_back("fe80:0:0:0:0:0:0:1");
	EXPECT_EQ(ip->get_resolve_item_addresses(good), expected);

	ASSERT_EQ(wait_for_slot(ip, none), IP::RESOLVER_STATUS_ERROR);
	std::string err = captured([&] { EXPECT_FALSE(ip->get_resolve_item_address(none).is_valid()); });
	EXPECT_NE(err.find("Resolve of 'nowhere' didn't complete yet."), std::string::npos) << err;
	err = captured([&] { EXPECT_TRUE(ip->get_resolve_item_addresses(none).is_empty()); });
	EXPECT_NE(err.find("Resolve of 'nowhere' didn't complete yet."), std::string::npos) << err;

	// A cached host is done as soon as the request returns, without a lookup.
	const int lookups = ip->lookups.load();
	const IP::ResolverID cached = ip->resolve_hostname_queue_item("db1");
	EXPECT_EQ(cached, 2);
	EXPECT_EQ(ip->get_resolve_item_status(cached), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(ip->lookups.load(), lookups);

	// An erased slot is free again and is the first one handed out.
	ip->erase_resolve_item(good);
	err = captured([&] { EXPECT_EQ(ip->get_resolve_item_status(good), IP::RESOLVER_STATUS_NONE); });
	EXPECT_NE(err.find("Condition status == IP::RESOLVER_STATUS_NONE"), std::string::npos) << err;
	EXPECT_EQ(ip->resolve_hostname_queue_item("other"), good);
	EXPECT_EQ(wait_for_slot(ip, good), IP::RESOLVER_STATUS_DONE);
}

TEST_F(IPResolverTest, DoneSlotWithOnlyInvalidAddressesGivesClearedAddress) {
	const IP::ResolverID id = ip->resolve_hostname_queue_item("bad");
	ASSERT_EQ(wait_for_slot(ip, id), IP::RESOLVER_STATUS_DONE);
	EXPECT_FALSE(ip->get_resolve_item_address(id).is_valid());
	EXPECT_EQ(String(ip->get_resolve_item_address(id)), String(""));
	EXPECT_TRUE(ip->get_resolve_item_addresses(id).is_empty());
}

TEST_F(IPResolverTest, IdsOutsideTheQueueAreReported) {
	for (const int id : { 256, -1 }) {
		const std::string expected = "Too many concurrent DNS resolver queries (" + std::to_string(id) + ", but should be 256 at most). Try performing less network requests at once.";
		std::string err = captured([&] { EXPECT_EQ(ip->get_resolve_item_status(id), IP::RESOLVER_STATUS_NONE); });
		EXPECT_NE(err.find(expected), std::string::npos) << err;
		err = captured([&] { EXPECT_FALSE(ip->get_resolve_item_address(id).is_valid()); });
		EXPECT_NE(err.find(expected), std::string::npos) << err;
		err = captured([&] { EXPECT_TRUE(ip->get_resolve_item_addresses(id).is_empty()); });
		EXPECT_NE(err.find(expected), std::string::npos) << err;
		err = captured([&] { ip->erase_resolve_item(id); });
		EXPECT_NE(err.find(expected), std::string::npos) << err;
	}
}

TEST_F(IPResolverTest, QueueHoldsAtMost256Requests) {
	// Cached, so every request is done at once and its slot stays taken.
	ip->resolve_hostname_addresses("other");
	for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
		ASSERT_EQ(ip->resolve_hostname_queue_item("other"), i);
	}
	const std::string err = captured([&] { EXPECT_EQ(ip->resolve_hostname_queue_item("other"), IP::RESOLVER_INVALID_ID); });
	EXPECT_NE(err.find("Out of resolver queries"), std::string::npos) << err;

	ip->erase_resolve_item(100);
	EXPECT_EQ(ip->resolve_hostname_queue_item("other"), 100);
}

TEST_F(IPResolverTest, SlotReusedDuringLookupKeepsItsOwnRequest) {
	ip->gate_open = false;
	const IP::ResolverID id = ip->resolve_hostname_queue_item("slow");
	for (int i = 0; i < 2000 && !ip->slow_started.load(); i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	ASSERT_TRUE(ip->slow_started.load());
	EXPECT_EQ(ip->get_resolve_item_status(id), IP::RESOLVER_STATUS_WAITING);
	std::string err = captured([&] { ip->get_resolve_item_address(id); });
	EXPECT_NE(err.find("Resolve of 'slow' didn't complete yet."), std::string::npos) << err;

	// Erased and handed to another host while the lookup runs.
	ip->erase_resolve_item(id);
	ASSERT_EQ(ip->resolve_hostname_queue_item("other"), id);
	ip->gate_open = true;

	ASSERT_EQ(wait_for_slot(ip, id), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(String(ip->get_resolve_item_address(id)), String("10.0.0.2"));
	// The dropped answer was not cached either.
	const int lookups = ip->lookups.load();
	ip->resolve_hostname_addresses("slow");
	EXPECT_EQ(ip->lookups.load(), lookups + 1);
}

TEST_F(IPResolverTest, LocalAddressesAndInterfacesInScriptForm) {
	// Every address of every interface, each pushed to the front.
	HashMap<String, IP::InterfaceInfo> interfaces;
	ip->get_local_interfaces(&interfaces);
	Vector<String> expected;
	for (const KeyValue<String, IP::InterfaceInfo> &E : interfaces) {
		for (const IPAddress &F : E.value.addresses) {
			expected.insert(0, String(F));
		}
	}
	ASSERT_EQ(expected.size(), 3);
	EXPECT_EQ(ip->_get_local_addresses(), expected);

	const TypedArray<Dictionary> list = ip->_get_local_interfaces();
	ASSERT_EQ(list.size(), 2);
	// Interfaces in reverse map order, their addresses reversed too.
	int position = 1;
	for (const KeyValue<String, IP::InterfaceInfo> &E : interfaces) {
		const Dictionary d = list[position--];
		EXPECT_EQ(String(d["name"]), E.value.name);
		EXPECT_EQ(String(d["friendly"]), E.value.friendly);
		EXPECT_EQ(d["index"].get_type(), Variant::STRING);
		EXPECT_EQ(String(d["index"]), E.value.index);
		const Array addresses = d["addresses"];
		ASSERT_EQ(addresses.size(), E.value.addresses.size());
		int i = addresses.size() - 1;
		for (const IPAddress &F : E.value.addresses) {
			EXPECT_EQ(String(addresses[i--]), String(F));
		}
	}
}

TEST_F(IPResolverTest, ScriptInterfaceCallsByName) {
	Variant::register_types();
	EXPECT_EQ(ip->call("resolve_hostname", "db1"), Variant("10.0.0.1"));
	EXPECT_EQ(ip->call("resolve_hostname", "db1", IP::TYPE_IPV6), Variant("fe80:0:0:0:0:0:0:1"));
	const Vector<String> both = ip->call("resolve_hostname_addresses", "db1");
	EXPECT_EQ(both.size(), 2);
	const int id = ip->call("resolve_hostname_queue_item", "db1");
	EXPECT_EQ(int(ip->call("get_resolve_item_status", id)), int(IP::RESOLVER_STATUS_DONE));
	EXPECT_EQ(ip->call("get_resolve_item_address", id), Variant("10.0.0.1"));
	ip->call("erase_resolve_item", id);
	ip->call("clear_cache");
	EXPECT_EQ(ClassDB::get_integer_constant("IP", "RESOLVER_MAX_QUERIES"), 256);
	EXPECT_EQ(ClassDB::get_integer_constant("IP", "TYPE_ANY"), 3);
}

// The platform's resolver, on names that never need the network.
class IPPlatformTest : public NetPlatformTest {};

TEST_F(IPPlatformTest, NumericNamesAndLocalhost) {
	IP *ip = IP::get_singleton();
	ASSERT_NE(ip, nullptr);
	EXPECT_EQ(String(ip->resolve_hostname("127.0.0.1")), String("127.0.0.1"));
	EXPECT_EQ(String(ip->resolve_hostname("127.0.0.1", IP::TYPE_IPV4)), String("127.0.0.1"));

	const Vector<String> localhost = ip->resolve_hostname_addresses("localhost", IP::TYPE_IPV4);
	ASSERT_FALSE(localhost.is_empty());
	EXPECT_TRUE(localhost.has("127.0.0.1"));
	for (const String &address : localhost) {
		EXPECT_TRUE(IPAddress(address).is_ipv4()) << address.utf8().get_data();
	}

	// Asked for IPv6 only, a numeric IPv4 name gives nothing (or, where the
	// system maps it, only IPv6 forms).
	for (const String &address : ip->resolve_hostname_addresses("127.0.0.1", IP::TYPE_IPV6)) {
		EXPECT_FALSE(IPAddress(address).is_ipv4()) << address.utf8().get_data();
	}
}

TEST_F(IPPlatformTest, QueuedLocalhost) {
	IP *ip = IP::get_singleton();
	ASSERT_NE(ip, nullptr);
	ip->clear_cache();
	const IP::ResolverID first = ip->resolve_hostname_queue_item("localhost", IP::TYPE_IPV4);
	const IP::ResolverID second = ip->resolve_hostname_queue_item("127.0.0.1", IP::TYPE_ANY);
	ASSERT_NE(first, IP::RESOLVER_INVALID_ID);
	ASSERT_NE(second, IP::RESOLVER_INVALID_ID);
	ASSERT_EQ(wait_for_slot(ip, first), IP::RESOLVER_STATUS_DONE);
	ASSERT_EQ(wait_for_slot(ip, second), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(String(ip->get_resolve_item_address(first)), String("127.0.0.1"));
	EXPECT_EQ(String(ip->get_resolve_item_address(second)), String("127.0.0.1"));
	ip->erase_resolve_item(first);
	ip->erase_resolve_item(second);
}

TEST_F(IPPlatformTest, LocalInterfacesHaveAddressesAndNumericIndex) {
	IP *ip = IP::get_singleton();
	ASSERT_NE(ip, nullptr);
	HashMap<String, IP::InterfaceInfo> interfaces;
	ip->get_local_interfaces(&interfaces);
	int total = 0;
	for (const KeyValue<String, IP::InterfaceInfo> &E : interfaces) {
		EXPECT_EQ(E.key, E.value.name);
		EXPECT_FALSE(E.value.addresses.is_empty()) << E.key.utf8().get_data();
		EXPECT_TRUE(E.value.index.is_valid_int()) << E.value.index.utf8().get_data();
		for (const IPAddress &F : E.value.addresses) {
			EXPECT_TRUE(F.is_valid());
			total++;
		}
	}
	List<IPAddress> addresses;
	ip->get_local_addresses(&addresses);
	EXPECT_EQ(addresses.size(), total);
}
