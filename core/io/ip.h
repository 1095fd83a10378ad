#pragma once

// IP: the resolver singleton. Host names become addresses either at once on
// the caller's thread or through a fixed queue of slots that one background
// thread works off; answers are cached by host and type. The lookups
// themselves and the interface list come from a platform subclass.

#include "core/io/ip_address.h"
#include "core/object/method_bind_types.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

#include <cstdint>

class Array;
class Dictionary;
template <typename T>
class TypedArray;

class IP : public Object {
	ZVCLASS(IP, Object);

public:
	enum ResolverStatus {
		RESOLVER_STATUS_NONE,
		RESOLVER_STATUS_WAITING,
		RESOLVER_STATUS_DONE,
		RESOLVER_STATUS_ERROR,
	};

	// A fixed width: callers pass numbers, and an out-of-range one must be
	// refused rather than be undefined.
	enum Type : int32_t {
		TYPE_NONE = 0,
		TYPE_IPV4 = 1,
		TYPE_IPV6 = 2,
		TYPE_ANY = 3,
	};

	enum {
		RESOLVER_MAX_QUERIES = 256,
		RESOLVER_INVALID_ID = -1,
	};

	typedef int ResolverID;

	// One network interface; `index` is the system's number as decimal text.
	struct InterfaceInfo {
		String name;
		String friendly;
		String index;
		List<IPAddress> addresses;
	};

private:
	struct ResolverState;
	ResolverState *resolver = nullptr;

	static IP *singleton;

	// The resolver thread's body.
	static void _thread_function(void *p_self);
	// One pass over every waiting slot; also run on the caller's thread
	// when the resolver thread is not running.
	void _resolve_queue();

protected:
	static IP *(*_create)();

	static void _bind_methods();

	Vector<String> _get_local_addresses() const;
	TypedArray<Dictionary> _get_local_interfaces() const;

public:
	// The platform's lookup: appends the valid, distinct addresses of the
	// requested type, or nothing on failure.
	virtual void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const = 0;
	// Every address of every interface, each pushed to the front.
	virtual void get_local_addresses(List<IPAddress> *r_addresses) const;
	// One entry per interface that has at least one address, keyed by name.
	virtual void get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const = 0;

	IPAddress resolve_hostname(const String &p_hostname, Type p_type = TYPE_ANY);
	Vector<String> resolve_hostname_addresses(const String &p_hostname, Type p_type = TYPE_ANY);
	// A slot id, or RESOLVER_INVALID_ID when all slots are taken.
	ResolverID resolve_hostname_queue_item(const String &p_hostname, Type p_type = TYPE_ANY);
	ResolverStatus get_resolve_item_status(ResolverID p_id) const;
	IPAddress get_resolve_item_address(ResolverID p_id) const;
	Array get_resolve_item_addresses(ResolverID p_id) const;
	void erase_resolve_item(ResolverID p_id);

	// Empties the whole cache, or only the entries of one host name.
	void clear_cache(const String &p_hostname = "");

	static IP *get_singleton();
	// Makes the singleton through the platform's factory.
	static IP *create();

	IP();
	~IP() override;
};

template <>
struct EnumQualifiedName<IP::Type> {
	static constexpr const char *name = "IP::Type";
};
template <>
struct EnumQualifiedName<IP::ResolverStatus> {
	static constexpr const char *name = "IP::ResolverStatus";
};

// Bound methods take and return addresses as their text form.
template <>
struct ArgumentPassing<IPAddress> : ValueArgumentPassing<IPAddress> {};
