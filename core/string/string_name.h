#pragma once

// StringName: the engine's interned name. Every distinct non-empty text has
// one entry in a process-wide table; a name is a pointer to that entry, so
// comparing two names is a pointer comparison and hashing one reads a stored
// value. Copies share the entry through its reference count; the entry is
// unlinked and freed when the last reference goes. The empty name is the
// null pointer and never has an entry.
//
// The table exists between setup() (early in core registration) and
// cleanup() (near the very end of shutdown). Outside that window names
// cannot be made, and destroying a name does nothing.

#include "core/error/error_macros.h"
#include "core/string/ustring.h"
#include "core/templates/zero_constructible.h"
#include "core/typedefs.h"

#include <atomic>

class StringName {
public:
	// One table entry. 48 bytes.
	struct _Data {
		// Names pointing here; 1 at creation. Never revived once it reaches 0.
		std::atomic<uint32_t> refcount{ 0 };
		// Interning calls made with the static flag; never decreases.
		std::atomic<uint32_t> static_refs{ 0 };
		String text;
		// Interning calls that found this entry while the ranking was on;
		// changed only under the table lock.
		uint32_t lookups = 0;
		uint32_t hash = 0;
		// Neighbours in the bucket chain.
		_Data *prev = nullptr;
		_Data *next = nullptr;
	};

	// Orders names by their text, code point by code point (the empty name as
	// the empty text), for lists shown to people.
	struct AlphCompare {
		static bool compare(const StringName &p_l, const StringName &p_r);
		_FORCE_INLINE_ bool operator()(const StringName &p_l, const StringName &p_r) const { return compare(p_l, p_r); }
	};

	static constexpr uint32_t STRING_TABLE_BITS = 16;
	static constexpr uint32_t STRING_TABLE_LEN = 1 << STRING_TABLE_BITS;
	static constexpr uint32_t STRING_TABLE_MASK = STRING_TABLE_LEN - 1;

	// Set by start-up for "--debug-stringnames": count lookups per entry and
	// print a ranking at cleanup. Entries made while it is on live until cleanup.
	static inline bool debug_ranking = false;

private:
	_Data *_data = nullptr;

	static inline bool configured = false;

	// Takes a reference unless the count already reached 0 (the entry is
	// being released and must not be revived).
	static _FORCE_INLINE_ bool _ref_conditional(_Data *p_data) {
		uint32_t count = p_data->refcount.load(std::memory_order_acquire);
		while (count != 0) {
			if (p_data->refcount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
				return true;
			}
		}
		return false;
	}

	template <typename TextT>
	static _Data *_intern(const TextT &p_name, uint32_t p_hash, bool p_static);

public:
	StringName() = default;
	// Interns the text; p_static marks a holder that keeps its reference until exit.
	StringName(const String &p_name, bool p_static = false);
	// Interns the bytes as Latin-1 text (one byte per code point). Null or "" gives the empty name.
	StringName(const char *p_name, bool p_static = false);

	StringName(const StringName &p_name) {
		ERR_FAIL_COND(!configured);
		if (p_name._data && _ref_conditional(p_name._data)) {
			_data = p_name._data;
		}
	}
	StringName(StringName &&p_name) :
			_data(p_name._data) {
		p_name._data = nullptr;
	}
	StringName &operator=(const StringName &p_name) {
		if (_data == p_name._data) {
			return *this;
		}
		unref();
		if (unlikely(!configured)) {
			return *this; // unref() has reported it; names may be stale now.
		}
		if (p_name._data && _ref_conditional(p_name._data)) {
			_data = p_name._data;
		}
		return *this;
	}
	StringName &operator=(StringName &&p_name) {
		if (this != &p_name) {
			unref();
			_data = p_name._data;
			p_name._data = nullptr;
		}
		return *this;
	}
	~StringName() {
		if (likely(configured) && _data) {
			unref();
		}
	}

	// Releases the reference; the name becomes empty.
	void unref();

	_FORCE_INLINE_ bool is_empty() const { return _data == nullptr; }

	// Identity of the entries: no text is compared.
	_FORCE_INLINE_ bool operator==(const StringName &p_name) const { return _data == p_name._data; }
	// Orders names by the identity of their entries: fixed for the life of the
	// process, unrelated to the text.
	_FORCE_INLINE_ bool operator<(const StringName &p_name) const { return uintptr_t(_data) < uintptr_t(p_name._data); }
	_FORCE_INLINE_ bool operator!=(const StringName &p_name) const { return _data != p_name._data; }

	// Text comparisons; the empty name equals exactly the empty text.
	bool operator==(const String &p_name) const;
	bool operator==(const char *p_name) const;
	_FORCE_INLINE_ bool operator!=(const String &p_name) const { return !(*this == p_name); }
	_FORCE_INLINE_ bool operator!=(const char *p_name) const { return !(*this == p_name); }

	_FORCE_INLINE_ uint32_t hash() const { return _data ? _data->hash : get_empty_hash(); }
	// The hash of the empty text (5381), computed once.
	static uint32_t get_empty_hash();

	// Code points in the text; 0 for the empty name.
	_FORCE_INLINE_ int32_t length() const { return _data ? int32_t(_data->text.length()) : 0; }
	// The code point at p_index; length() and length() + 1 read 0. Any other
	// index, and every index of the empty name, is fatal.
	char32_t operator[](int32_t p_index) const;

	_FORCE_INLINE_ operator String() const { return _data ? _data->text : String(); }

	// Table life, called once each by core registration and unregistration.
	static void setup();
	static void cleanup();
	static _FORCE_INLINE_ bool is_configured() { return configured; }

	// The entry behind the name (null when empty), for tests and diagnostics.
	_FORCE_INLINE_ const _Data *_get_data() const { return _data; }
	// Entries currently in the table, dying ones included.
	static uint32_t _get_entry_count();
};

bool operator==(const String &p_name, const StringName &p_string_name);
bool operator!=(const String &p_name, const StringName &p_string_name);
bool operator==(const char *p_name, const StringName &p_string_name);
bool operator!=(const char *p_name, const StringName &p_string_name);

template <>
struct is_zero_constructible<StringName> : std::true_type {};

// A name built once, on first use, from a literal and kept until exit:
// SNAME("pressed") costs one interning per call site, then a copy.
#define SNAME(m_arg) ([]() -> const StringName & { static StringName sname = StringName(m_arg, true); return sname; })()
