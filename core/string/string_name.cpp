#include "core/string/string_name.h"

#include "core/os/mutex.h"
#include "core/string/print_string.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/sort_array.h"
#include "core/templates/vector.h"

#include <cmath>

// The table: fixed chains, never resized. Guarded by `mutex` together with
// the entry pool, which has no lock of its own.
static StringName::_Data *_table[StringName::STRING_TABLE_LEN] = {};
static BinaryMutex mutex;
static PagedAllocator<StringName::_Data, false, 4096> entry_pool;

static String _itos(int64_t p_value) {
	return String::num_int64(p_value);
}

// A percentage as "%.2f" formats it: two decimals, the sign taken from the
// sign bit (so 0 / 0 shows as "-nan", as the formatter would show it).
static String _percent(float p_value) {
	const double value = double(p_value);
	String text = String::num(std::fabs(value), 2);
	if (std::isfinite(value)) {
		text = text.pad_decimals(2);
	}
	return std::signbit(value) ? "-" + text : text;
}

// The ranking lists the most looked-up entries first.
struct _LookupsGreater {
	_FORCE_INLINE_ bool operator()(const StringName::_Data *p_a, const StringName::_Data *p_b) const {
		return p_a->lookups > p_b->lookups;
	}
};

// Finds the live entry for the text or adds one, and takes a reference on it.
// p_name is a String or a Latin-1 C string; both compare and convert alike.
template <typename TextT>
StringName::_Data *StringName::_intern(const TextT &p_name, uint32_t p_hash, bool p_static) {
	const uint32_t idx = p_hash & STRING_TABLE_MASK;

	MutexLock lock(mutex);
	_Data *found = _table[idx];
	while (found) {
		if (found->hash == p_hash && found->text == p_name) {
			break;
		}
		found = found->next;
	}

	// A match whose count already reached 0 is being released by another
	// thread; it is left to its releaser and a fresh entry takes its place.
	if (found && _ref_conditional(found)) {
		if (p_static) {
			found->static_refs.fetch_add(1, std::memory_order_relaxed);
		}
		if (unlikely(debug_ranking)) {
			found->lookups++;
		}
		return found;
	}

	_Data *entry = entry_pool.alloc();
	entry->text = String(p_name);
	entry->refcount.store(1, std::memory_order_relaxed);
	entry->static_refs.store(p_static ? 1 : 0, std::memory_order_relaxed);
	entry->hash = p_hash;
	entry->next = _table[idx];
	entry->prev = nullptr;
	if (unlikely(debug_ranking)) {
		// Kept until cleanup so its count can be ranked, and counted as a
		// static holder so that extra reference is not reported as unclaimed.
		_ref_conditional(entry);
		entry->static_refs.fetch_add(1, std::memory_order_relaxed);
	}
	if (_table[idx]) {
		_table[idx]->prev = entry;
	}
	_table[idx] = entry;
	return entry;
}

StringName::StringName(const String &p_name, bool p_static) {
	ERR_FAIL_COND(!configured);
	if (p_name.is_empty()) {
		return;
	}
	_data = _intern(p_name, p_name.hash(), p_static);
}

StringName::StringName(const char *p_name, bool p_static) {
	ERR_FAIL_COND(!configured);
	if (!p_name || p_name[0] == 0) {
		return;
	}
	_data = _intern(p_name, String::hash(p_name), p_static);
}

void StringName::unref() {
	ERR_FAIL_COND(!configured);

	if (_data && _data->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		// The count is dropped outside the lock: an interning call may meet
		// this entry at 0 before it is unlinked, and then adds a fresh one.
		MutexLock lock(mutex);

		if (report_leaks && _data->static_refs.load(std::memory_order_relaxed) != 0) {
			ERR_PRINT("BUG: Unreferenced static string to 0: " + _data->text);
		}
		if (_data->prev) {
			_data->prev->next = _data->next;
		} else {
			_table[_data->hash & STRING_TABLE_MASK] = _data->next;
		}
		if (_data->next) {
			_data->next->prev = _data->prev;
		}
		entry_pool.free(_data);
	}
	_data = nullptr;
}

bool StringName::operator==(const String &p_name) const {
	if (_data) {
		return _data->text == p_name;
	}
	return p_name.is_empty();
}

bool StringName::operator==(const char *p_name) const {
	if (_data) {
		return _data->text == p_name;
	}
	return !p_name || p_name[0] == 0;
}

bool operator==(const String &p_name, const StringName &p_string_name) {
	return p_string_name == p_name;
}

bool operator!=(const String &p_name, const StringName &p_string_name) {
	return p_string_name != p_name;
}

bool operator==(const char *p_name, const StringName &p_string_name) {
	return p_string_name == p_name;
}

bool operator!=(const char *p_name, const StringName &p_string_name) {
	return p_string_name != p_name;
}

uint32_t StringName::get_empty_hash() {
	static const uint32_t empty_hash = String().hash();
	return empty_hash;
}

char32_t StringName::operator[](int32_t p_index) const {
	if (_data) {
		if (p_index == _data->text.length() + 1) {
			return 0;
		}
		return _data->text[p_index];
	}
	CRASH_BAD_INDEX(p_index, 0);
	return 0;
}

bool StringName::AlphCompare::compare(const StringName &p_l, const StringName &p_r) {
	const char32_t *l = p_l._data ? p_l._data->text.get_data() : U"";
	const char32_t *r = p_r._data ? p_r._data->text.get_data() : U"";
	while (*l && *l == *r) {
		l++;
		r++;
	}
	return uint32_t(*l) < uint32_t(*r);
}

void StringName::setup() {
	ERR_FAIL_COND(configured);
	for (uint32_t i = 0; i < STRING_TABLE_LEN; i++) {
		_table[i] = nullptr;
	}
	configured = true;
}

void StringName::cleanup() {
	MutexLock lock(mutex);

	if (debug_ranking) {
		Vector<_Data *> data;
		for (uint32_t i = 0; i < STRING_TABLE_LEN; i++) {
			for (_Data *d = _table[i]; d; d = d->next) {
				data.push_back(d);
			}
		}

		print_line("\nStringName reference ranking (from most to least referenced):\n");

		_Data **entries = data.ptrw();
		SortArray<_Data *, _LookupsGreater> sorter;
		sorter.sort(entries, data.size());

		uint32_t unreferenced_stringnames = 0;
		uint32_t rarely_referenced_stringnames = 0;
		for (int64_t i = 0; i < data.size(); i++) {
			print_line(_itos(i + 1) + ": " + entries[i]->text + " - " + _itos(entries[i]->lookups));
			if (entries[i]->lookups == 0) {
				unreferenced_stringnames++;
			} else if (entries[i]->lookups <= 4) {
				rarely_referenced_stringnames++;
			}
		}

		const uint32_t total = uint32_t(data.size());
		const float unreferenced_percent = float(unreferenced_stringnames) / float(total) * 100.0f;
		const float rarely_referenced_percent = float(rarely_referenced_stringnames) / float(total) * 100.0f;
		print_line("\nOut of " + _itos(total) + " StringNames, " + _itos(unreferenced_stringnames) + " StringNames were never referenced during this run (0 times) (" + _percent(unreferenced_percent) + "%).");
		print_line("Out of " + _itos(total) + " StringNames, " + _itos(rarely_referenced_stringnames) + " StringNames were rarely referenced during this run (1-4 times) (" + _percent(rarely_referenced_percent) + "%).");
	}

	int lost_strings = 0;
	for (uint32_t i = 0; i < STRING_TABLE_LEN; i++) {
		while (_table[i]) {
			_Data *d = _table[i];
			const uint32_t refs = d->refcount.load(std::memory_order_relaxed);
			const uint32_t static_refs = d->static_refs.load(std::memory_order_relaxed);
			if (refs != static_refs) {
				// Some ordinary holder still points here.
				lost_strings++;
				print_verbose("Orphan StringName: " + d->text + " (static: " + _itos(static_refs) + ", total: " + _itos(refs) + ")");
			}
			_table[i] = d->next;
			entry_pool.free(d);
		}
	}
	if (lost_strings > 0) {
		print_verbose("StringName: " + _itos(lost_strings) + " unclaimed string names at exit.");
	}
	configured = false;
}

uint32_t StringName::_get_entry_count() {
	MutexLock lock(mutex);
	return entry_pool.get_used_count();
}
