#include "core/object/class_db.h"

#include "core/error/error_macros.h"
#include "core/object/method_bind.h"
#include "core/object/method_info.h"
#include "core/object/zvtype.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

#include <cstdint>

// The full version text of this build; only its byte-wise hash enters the API hash.
static constexpr const char *API_HASH_VERSION_TEXT = "4.7.2.stable";
static constexpr uint32_t API_HASH_SEED = 0x07F07C65;

namespace {

// The running state of the API hash: block steps of 32-bit murmur over a
// stream of 64-bit values, each fed low word first.
class APIHasher {
	uint32_t h = API_HASH_SEED;

	static uint32_t _rotl(uint32_t p_value, int p_bits) {
		return (p_value << p_bits) | (p_value >> (32 - p_bits));
	}

	void _step(uint32_t p_word) {
		uint32_t k = p_word * 0xCC9E2D51u;
		k = _rotl(k, 15);
		k *= 0x1B873593u;
		h ^= k;
		h = _rotl(h, 13);
		h = h * 5u + 0xE6546B64u;
	}

public:
	void feed(uint64_t p_value) {
		_step(uint32_t(p_value & 0xFFFFFFFFu));
		_step(uint32_t(p_value >> 32));
	}
	// Unsigned quantities are widened with zeros.
	void feed_u32(uint32_t p_value) { feed(uint64_t(p_value)); }
	// Counts and constant values are sign-extended.
	void feed_i64(int64_t p_value) { feed(uint64_t(p_value)); }

	uint32_t finish() const {
		uint32_t r = h;
		r ^= r >> 16;
		r *= 0x85EBCA6Bu;
		r ^= r >> 13;
		r *= 0xC2B2AE35u;
		r ^= r >> 16;
		return r;
	}
};

uint32_t _version_text_hash() {
	uint32_t v = 5381;
	for (const char *c = API_HASH_VERSION_TEXT; *c != 0; c++) {
		v = (v * 33u) ^ uint32_t(uint8_t(*c));
	}
	return v;
}

// Never cleared: the interface of the cacheable API types is taken as final
// once asked for.
HashMap<uint32_t, uint32_t> &_api_hash_cache() {
	static HashMap<uint32_t, uint32_t> cache;
	return cache;
}

void _feed_property_info(APIHasher &p_hasher, const PropertyInfo &p_info) {
	p_hasher.feed_u32(p_info.name.hash());
	p_hasher.feed_u32(uint32_t(p_info.type));
	p_hasher.feed_u32(uint32_t(p_info.hint));
	p_hasher.feed_u32(p_info.hint_string.hash());
	p_hasher.feed_u32(p_info.usage);
}

} // namespace

uint32_t ClassDB::get_api_hash(APIType p_api) {
	Lock lock(Lock::STATE_WRITE);

	const uint32_t *cached = _api_hash_cache().getptr(uint32_t(p_api));
	if (cached != nullptr) {
		return *cached;
	}

	APIHasher hasher;
	hasher.feed_u32(_version_text_hash());

	LocalVector<StringName> class_names;
	class_names.reserve(classes.size());
	for (const KeyValue<StringName, ClassRecord> &E : classes) {
		class_names.push_back(E.key);
	}
	_sort_names(class_names.ptr(), int64_t(class_names.size()));

	LocalVector<StringName> names;
	for (const StringName &class_name : class_names) {
		ClassRecord *t = classes.getptr(class_name);
		ERR_FAIL_NULL_V_MSG(t, 0, String("Cannot get class '") + String(class_name) + "'.");
		if (t->api_type != p_api || !t->exposed) {
			continue;
		}

		hasher.feed_u32(t->zvtype->get_name().hash());
		hasher.feed_u32(t->zvtype->get_super_type_name().hash());

		// Own methods only; names starting with "_" are not part of the interface.
		names.clear();
		for (const KeyValue<StringName, MethodBind *> &E : t->method_map) {
			const String name = E.key;
			if (name.is_empty()) {
				_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"name.is_empty()\" is true. Continuing.", "");
				continue;
			}
			if (name[0] == '_') {
				continue;
			}
			names.push_back(E.key);
		}
		_sort_names(names.ptr(), int64_t(names.size()));

		for (const StringName &method_name : names) {
			const MethodBind *bind = *t->method_map.getptr(method_name);
			const int argument_count = bind->get_argument_count();

			hasher.feed_u32(bind->get_name().hash());
			hasher.feed_i64(argument_count);
			hasher.feed_u32(uint32_t(bind->get_argument_type(-1)));

			for (int i = 0; i < argument_count; i++) {
				const PropertyInfo info = bind->get_argument_info(i);
				hasher.feed_u32(uint32_t(info.type));
				hasher.feed_u32(info.name.hash());
				hasher.feed_u32(uint32_t(info.hint));
				hasher.feed_u32(info.hint_string.hash());
			}

			hasher.feed_i64(bind->get_default_argument_count());

			// Stored defaults belong to the last arguments.
			const Vector<Variant> &defaults = bind->get_default_arguments();
			const int64_t stored = defaults.size();
			for (int i = 0; i < argument_count; i++) {
				const int64_t default_index = int64_t(i) - (int64_t(argument_count) - stored);
				if (default_index >= 0 && default_index < stored) {
					hasher.feed_u32(defaults[default_index].hash());
				}
			}

			uint32_t flags = bind->get_hint_flags();
			if (bind->is_const()) {
				flags |= METHOD_FLAG_CONST;
			}
			if (bind->is_vararg()) {
				flags |= METHOD_FLAG_VARARG;
			}
			if (bind->is_static()) {
				flags |= METHOD_FLAG_STATIC;
			}
			hasher.feed_u32(flags);
		}

		const AHashMap<StringName, int64_t> &constants = t->zvtype->get_constant_map(true);
		names.clear();
		for (const KeyValue<StringName, int64_t> &E : constants) {
			names.push_back(E.key);
		}
		_sort_names(names.ptr(), int64_t(names.size()));
		for (const StringName &constant_name : names) {
			hasher.feed_u32(constant_name.hash());
			hasher.feed_i64(*constants.getptr(constant_name));
		}

		const AHashMap<StringName, const MethodInfo *> &signals = t->zvtype->get_signal_map(true);
		names.clear();
		for (const KeyValue<StringName, const MethodInfo *> &E : signals) {
			names.push_back(E.key);
		}
		_sort_names(names.ptr(), int64_t(names.size()));
		for (const StringName &signal_name : names) {
			hasher.feed_u32(signal_name.hash());
			const MethodInfo *signal = *signals.getptr(signal_name);
			for (const PropertyInfo &argument : signal->arguments) {
				hasher.feed_u32(uint32_t(argument.type));
			}
		}

		names.clear();
		for (const KeyValue<StringName, PropertySetGet> &E : t->property_setget) {
			names.push_back(E.key);
		}
		_sort_names(names.ptr(), int64_t(names.size()));
		for (const StringName &property_name : names) {
			const PropertySetGet *psg = t->property_setget.getptr(property_name);
			ERR_FAIL_NULL_V(psg, 0);
			hasher.feed_u32(property_name.hash());
			hasher.feed_u32(psg->setter.hash());
			hasher.feed_u32(psg->getter.hash());
		}

		// Declaration order matters here: groups and subgroups shape the editor's view.
		for (const PropertyInfo &info : t->property_list) {
			_feed_property_info(hasher, info);
		}
	}

	const uint32_t h = hasher.finish();
	if (p_api != API_EXTENSION && p_api != API_EDITOR_EXTENSION) {
		_api_hash_cache().insert(uint32_t(p_api), h);
	}
	return h;
}
