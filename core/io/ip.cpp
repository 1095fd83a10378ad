#include "core/io/ip.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

#include <atomic>

IP *IP::singleton = nullptr;
IP *(*IP::_create)() = nullptr;

struct IP::ResolverState {
	struct ResolveSlot {
		// Read and written without the mutex; everything else under it.
		std::atomic<int32_t> status{ IP::RESOLVER_STATUS_NONE };
		List<IPAddress> response;
		String hostname;
		IP::Type type = IP::TYPE_NONE;
	};

	ResolveSlot queue[IP::RESOLVER_MAX_QUERIES];
	Mutex mutex;
	Semaphore semaphore;
	Thread thread;
	std::atomic<bool> thread_abort{ false };
	HashMap<String, List<IPAddress>> cache;

	static String get_cache_key(const String &p_hostname, IP::Type p_type) {
		return int_to_string(int64_t(p_type)) + p_hostname;
	}

	IP::ResolverID find_empty_id() const {
		for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
			if (queue[i].status.load() == IP::RESOLVER_STATUS_NONE) {
				return i;
			}
		}
		return IP::RESOLVER_INVALID_ID;
	}
};

static const char *TOO_MANY_QUERIES = "Too many concurrent DNS resolver queries (%d, but should be %d at most). Try performing less network requests at once.";

void IP::_resolve_queue() {
	for (int i = 0; i < RESOLVER_MAX_QUERIES; i++) {
		// A platform resolver that is being torn down must not be called; what
		// is still waiting stays waiting.
		if (resolver->thread_abort.load()) {
			return;
		}
		ResolverState::ResolveSlot &slot = resolver->queue[i];
		if (slot.status.load() != RESOLVER_STATUS_WAITING) {
			continue;
		}

		resolver->mutex.lock();
		const String hostname = slot.hostname;
		const Type type = slot.type;
		resolver->mutex.unlock();

		// The lookup may be slow: never hold the lock across it.
		List<IPAddress> response;
		_resolve_hostname(response, hostname, type);

		MutexLock lock(resolver->mutex);
		// Erased, or taken by another request, while the lookup ran.
		if (slot.status.load() != RESOLVER_STATUS_WAITING || slot.hostname != hostname || slot.type != type) {
			continue;
		}
		if (!response.is_empty()) {
			resolver->cache[ResolverState::get_cache_key(hostname, type)] = response;
		}
		slot.response = response;
		slot.status.store(response.is_empty() ? RESOLVER_STATUS_ERROR : RESOLVER_STATUS_DONE);
	}
}

void IP::_thread_function(void *p_self) {
	IP *ip = static_cast<IP *>(p_self);
	while (!ip->resolver->thread_abort.load()) {
		ip->resolver->semaphore.wait();
		ip->_resolve_queue();
	}
}

IPAddress IP::resolve_hostname(const String &p_hostname, Type p_type) {
	const Vector<String> addresses = resolve_hostname_addresses(p_hostname, p_type);
	if (addresses.is_empty()) {
		return IPAddress();
	}
	return IPAddress(addresses[0]);
}

Vector<String> IP::resolve_hostname_addresses(const String &p_hostname, Type p_type) {
	List<IPAddress> res;
	const String key = ResolverState::get_cache_key(p_hostname, p_type);

	resolver->mutex.lock();
	const List<IPAddress> *cached = resolver->cache.getptr(key);
	if (cached != nullptr) {
		res = *cached;
	} else {
		resolver->mutex.unlock();
		_resolve_hostname(res, p_hostname, p_type);
		resolver->mutex.lock();
		if (!res.is_empty()) {
			resolver->cache[key] = res;
		}
	}
	resolver->mutex.unlock();

	Vector<String> result;
	for (const IPAddress &E : res) {
		result.push_back(String(E));
	}
	return result;
}

IP::ResolverID IP::resolve_hostname_queue_item(const String &p_hostname, Type p_type) {
	MutexLock lock(resolver->mutex);

	const ResolverID id = resolver->find_empty_id();
	if (id == RESOLVER_INVALID_ID) {
		WARN_PRINT("Out of resolver queries");
		return id;
	}

	ResolverState::ResolveSlot &slot = resolver->queue[id];
	const String key = ResolverState::get_cache_key(p_hostname, p_type);
	slot.hostname = p_hostname;
	slot.type = p_type;
	const List<IPAddress> *cached = resolver->cache.getptr(key);
	if (cached != nullptr) {
		slot.response = *cached;
		slot.status.store(RESOLVER_STATUS_DONE);
	} else {
		slot.response = List<IPAddress>();
		slot.status.store(RESOLVER_STATUS_WAITING);
		if (resolver->thread.is_started()) {
			resolver->semaphore.post();
		} else {
			_resolve_queue();
		}
	}
	return id;
}

IP::ResolverStatus IP::get_resolve_item_status(ResolverID p_id) const {
	ERR_FAIL_INDEX_V_MSG(p_id, IP::RESOLVER_MAX_QUERIES, IP::RESOLVER_STATUS_NONE, vformat(TOO_MANY_QUERIES, p_id, RESOLVER_MAX_QUERIES));

	const ResolverStatus res = ResolverStatus(resolver->queue[p_id].status.load());
	if (res == RESOLVER_STATUS_NONE) {
		ERR_PRINT("Condition status == IP::RESOLVER_STATUS_NONE");
		return RESOLVER_STATUS_NONE;
	}
	return res;
}

IPAddress IP::get_resolve_item_address(ResolverID p_id) const {
	ERR_FAIL_INDEX_V_MSG(p_id, IP::RESOLVER_MAX_QUERIES, IPAddress(), vformat(TOO_MANY_QUERIES, p_id, RESOLVER_MAX_QUERIES));

	MutexLock lock(resolver->mutex);
	const ResolverState::ResolveSlot &slot = resolver->queue[p_id];
	if (slot.status.load() != RESOLVER_STATUS_DONE) {
		ERR_PRINT(vformat("Resolve of '%s' didn't complete yet.", slot.hostname));
		return IPAddress();
	}
	for (const IPAddress &E : slot.response) {
		if (E.is_valid()) {
			return E;
		}
	}
	return IPAddress();
}

Array IP::get_resolve_item_addresses(ResolverID p_id) const {
	ERR_FAIL_INDEX_V_MSG(p_id, IP::RESOLVER_MAX_QUERIES, Array(), vformat(TOO_MANY_QUERIES, p_id, RESOLVER_MAX_QUERIES));

	MutexLock lock(resolver->mutex);
	const ResolverState::ResolveSlot &slot = resolver->queue[p_id];
	if (slot.status.load() != RESOLVER_STATUS_DONE) {
		ERR_PRINT(vformat("Resolve of '%s' didn't complete yet.", slot.hostname));
		return Array();
	}
	Array result;
	for (const IPAddress &E : slot.response) {
		if (E.is_valid()) {
			result.push_back(String(E));
		}
	}
	return result;
}

void IP::erase_resolve_item(ResolverID p_id) {
	ERR_FAIL_INDEX_MSG(p_id, IP::RESOLVER_MAX_QUERIES, vformat(TOO_MANY_QUERIES, p_id, RESOLVER_MAX_QUERIES));
	resolver->queue[p_id].status.store(RESOLVER_STATUS_NONE);
}

void IP::clear_cache(const String &p_hostname) {
	MutexLock lock(resolver->mutex);
	if (p_hostname.is_empty()) {
		resolver->cache.clear();
		return;
	}
	resolver->cache.erase(ResolverState::get_cache_key(p_hostname, TYPE_NONE));
	resolver->cache.erase(ResolverState::get_cache_key(p_hostname, TYPE_IPV4));
	resolver->cache.erase(ResolverState::get_cache_key(p_hostname, TYPE_IPV6));
	resolver->cache.erase(ResolverState::get_cache_key(p_hostname, TYPE_ANY));
}

void IP::get_local_addresses(List<IPAddress> *r_addresses) const {
	HashMap<String, InterfaceInfo> interfaces;
	get_local_interfaces(&interfaces);
	for (const KeyValue<String, InterfaceInfo> &E : interfaces) {
		for (const IPAddress &F : E.value.addresses) {
			r_addresses->push_front(F);
		}
	}
}

Vector<String> IP::_get_local_addresses() const {
	Vector<String> addresses;
	List<IPAddress> ip_addresses;
	get_local_addresses(&ip_addresses);
	for (const IPAddress &E : ip_addresses) {
		addresses.push_back(String(E));
	}
	return addresses;
}

TypedArray<Dictionary> IP::_get_local_interfaces() const {
	TypedArray<Dictionary> results;
	HashMap<String, InterfaceInfo> interfaces;
	get_local_interfaces(&interfaces);
	for (const KeyValue<String, InterfaceInfo> &E : interfaces) {
		const InterfaceInfo &c = E.value;
		Dictionary rc;
		rc["name"] = c.name;
		rc["friendly"] = c.friendly;
		rc["index"] = c.index;

		Array ips;
		for (const IPAddress &F : c.addresses) {
			ips.push_front(String(F));
		}
		rc["addresses"] = ips;

		results.push_front(rc);
	}
	return results;
}

void IP::_bind_methods() {
	ClassDB::bind_method(D_METHOD("resolve_hostname", "host", "ip_type"), &IP::resolve_hostname, DEFVAL(IP::TYPE_ANY));
	ClassDB::bind_method(D_METHOD("resolve_hostname_addresses", "host", "ip_type"), &IP::resolve_hostname_addresses, DEFVAL(IP::TYPE_ANY));
	ClassDB::bind_method(D_METHOD("resolve_hostname_queue_item", "host", "ip_type"), &IP::resolve_hostname_queue_item, DEFVAL(IP::TYPE_ANY));
	ClassDB::bind_method(D_METHOD("get_resolve_item_status", "id"), &IP::get_resolve_item_status);
	ClassDB::bind_method(D_METHOD("get_resolve_item_address", "id"), &IP::get_resolve_item_address);
	ClassDB::bind_method(D_METHOD("get_resolve_item_addresses", "id"), &IP::get_resolve_item_addresses);
	ClassDB::bind_method(D_METHOD("erase_resolve_item", "id"), &IP::erase_resolve_item);
	ClassDB::bind_method(D_METHOD("get_local_addresses"), &IP::_get_local_addresses);
	ClassDB::bind_method(D_METHOD("get_local_interfaces"), &IP::_get_local_interfaces);
	ClassDB::bind_method(D_METHOD("clear_cache", "hostname"), &IP::clear_cache, DEFVAL(""));

	ClassDB::bind_integer_constant(get_class_static(), StringName(), "RESOLVER_MAX_QUERIES", RESOLVER_MAX_QUERIES);
	ClassDB::bind_integer_constant(get_class_static(), StringName(), "RESOLVER_INVALID_ID", RESOLVER_INVALID_ID);

	BIND_ENUM_CONSTANT(RESOLVER_STATUS_NONE);
	BIND_ENUM_CONSTANT(RESOLVER_STATUS_WAITING);
	BIND_ENUM_CONSTANT(RESOLVER_STATUS_DONE);
	BIND_ENUM_CONSTANT(RESOLVER_STATUS_ERROR);

	BIND_ENUM_CONSTANT(TYPE_NONE);
	BIND_ENUM_CONSTANT(TYPE_IPV4);
	BIND_ENUM_CONSTANT(TYPE_IPV6);
	BIND_ENUM_CONSTANT(TYPE_ANY);
}

IP *IP::get_singleton() {
	return singleton;
}

IP *IP::create() {
	ERR_FAIL_COND_V_MSG(singleton, nullptr, "IP singleton already exists.");
	ERR_FAIL_NULL_V(_create, nullptr);
	return _create();
}

IP::IP() {
	singleton = this;
	resolver = memnew(ResolverState);
	resolver->thread_abort.store(false);
	resolver->thread.start(_thread_function, this);
}

IP::~IP() {
	resolver->thread_abort.store(true);
	resolver->semaphore.post();
	resolver->thread.wait_to_finish();
	memdelete(resolver);
	resolver = nullptr;
	if (singleton == this) {
		singleton = nullptr;
	}
}
