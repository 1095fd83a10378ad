#include "core/variant/dictionary.h"

#include "core/error/error_macros.h"
#include "core/io/resource.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/local_vector.h"
#include "core/templates/safe_refcount.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

#include <utility>

struct DictionaryShared {
	SafeRefCount refcount;
	Variant *read_only = nullptr; // Scratch value; set once the dictionary is read-only.
	Dictionary::VariantMap variant_map;
	ContainerTypeValidate typed_key;
	ContainerTypeValidate typed_value;
	Variant *fallback_value = nullptr; // Handed out for refused keys; made on first use.

	DictionaryShared() {
		refcount.init();
	}
};

namespace {

constexpr int MAX_RECURSION = 100;

// A process-wide Nil handed out by the constant index operator for an
// absent key; function-local statics are initialised once, thread-safely.
const Variant &_shared_nil() {
	static const Variant nil;
	return nil;
}

// The value the index operators hand out for a refused key; writes to it
// never reach the entries.
Variant &_reset_fallback(DictionaryShared *p_record) {
	if (p_record->fallback_value == nullptr) {
		p_record->fallback_value = memnew(Variant);
	}
	*p_record->fallback_value = p_record->typed_value.default_value();
	return *p_record->fallback_value;
}

bool _is_less(const Variant &p_a, const Variant &p_b) {
	Variant result;
	bool valid = false;
	Variant::evaluate(Variant::OP_LESS, p_a, p_b, result, valid);
	return valid && result.booleanize();
}

typedef const KeyValue<Variant, Variant> *EntryRef;

// Merges the runs [p_first, p_mid) and [p_mid, p_end) of p_entries through
// p_scratch. The second run's entry goes first only when strictly less, so
// equal and unordered keys keep their order.
void _merge_runs(EntryRef *p_entries, EntryRef *p_scratch, uint32_t p_first, uint32_t p_mid, uint32_t p_end) {
	uint32_t a = p_first;
	uint32_t b = p_mid;
	uint32_t out = p_first;
	while (a < p_mid && b < p_end) {
		if (_is_less(p_entries[b]->key, p_entries[a]->key)) {
			p_scratch[out++] = p_entries[b++];
		} else {
			p_scratch[out++] = p_entries[a++];
		}
	}
	while (a < p_mid) {
		p_scratch[out++] = p_entries[a++];
	}
	while (b < p_end) {
		p_scratch[out++] = p_entries[b++];
	}
	for (uint32_t i = p_first; i < p_end; i++) {
		p_entries[i] = p_scratch[i];
	}
}

// Top-down merge sort: a run is split after its first ceil(n / 2) entries.
void _merge_sort(EntryRef *p_entries, EntryRef *p_scratch, uint32_t p_first, uint32_t p_end) {
	const uint32_t count = p_end - p_first;
	if (count < 2) {
		return;
	}
	const uint32_t mid = p_first + (count + 1) / 2;
	_merge_sort(p_entries, p_scratch, p_first, mid);
	_merge_sort(p_entries, p_scratch, mid, p_end);
	_merge_runs(p_entries, p_scratch, p_first, mid, p_end);
}

// What assign does with the elements of one side (keys or values).
enum class AssignSide {
	COPY, // Directly compatible: taken over unchanged.
	CHECK_OBJECTS, // Each element must be Nil or pass the object step.
	CONVERT_UNTYPED, // Elements of the type are copied, others converted strictly.
	CONVERT_ALL, // Every element is built anew as the target type.
	REFUSE_OBJECTS, // Incompatible typing involving objects.
	REFUSE_TYPES, // Typed sides without a strict conversion.
};

AssignSide _assign_side(const ContainerTypeValidate &p_target, const ContainerTypeValidate &p_source) {
	const bool target_object = p_target.type == Variant::OBJECT;
	const bool source_object = p_source.type == Variant::OBJECT;
	if (p_target.type == Variant::NIL || p_target == p_source || (target_object && source_object && p_target.admits(p_source))) {
		return AssignSide::COPY;
	}
	if (target_object && (p_source.type == Variant::NIL || (source_object && p_source.admits(p_target)))) {
		return AssignSide::CHECK_OBJECTS;
	}
	if (target_object || source_object) {
		return AssignSide::REFUSE_OBJECTS;
	}
	if (p_source.type == Variant::NIL) {
		return AssignSide::CONVERT_UNTYPED;
	}
	if (Variant::can_convert_strict(p_source.type, p_target.type)) {
		return AssignSide::CONVERT_ALL;
	}
	return AssignSide::REFUSE_TYPES;
}

// Builds a value of p_type from p_from, whose type converts strictly into it.
bool _construct_as(Variant::Type p_type, const Variant &p_from, Variant &r_to) {
	const Variant *args[1] = { &p_from };
	Callable::CallError error;
	Variant::construct(p_type, r_to, args, 1, error);
	return error.error == Callable::CallError::CALL_OK;
}

// Converts one element for assign; false when it must be refused.
bool _assign_element(AssignSide p_side, const ContainerTypeValidate &p_target, const Variant &p_from, Variant &r_to) {
	switch (p_side) {
		case AssignSide::COPY:
			r_to = p_from;
			return true;
		case AssignSide::CHECK_OBJECTS:
			if (p_from.get_type() == Variant::NIL) {
				r_to = p_from;
				return true;
			}
			if (p_from.get_type() != Variant::OBJECT || !p_target.validate_object(p_from, "assign")) {
				return false;
			}
			r_to = p_from;
			return true;
		case AssignSide::CONVERT_UNTYPED:
			if (p_from.get_type() == p_target.type) {
				r_to = p_from;
				return true;
			}
			if (!Variant::can_convert_strict(p_from.get_type(), p_target.type)) {
				return false;
			}
			return _construct_as(p_target.type, p_from, r_to);
		case AssignSide::CONVERT_ALL:
			return _construct_as(p_target.type, p_from, r_to);
		default:
			return false;
	}
}

} // namespace

/** Handles. */

void Dictionary::_share_record(const Dictionary &p_dictionary) const {
	ERR_FAIL_NULL(p_dictionary._p);
	if (!p_dictionary._p->refcount.ref()) {
		return; // The other record is being destroyed.
	}
	if (p_dictionary._p == _p) {
		_p->refcount.unref();
		return;
	}
	if (_p) {
		_unref();
	}
	_p = p_dictionary._p;
}

void Dictionary::_unref() const {
	ERR_FAIL_NULL(_p);
	if (_p->refcount.unref()) {
		if (_p->read_only) {
			memdelete(_p->read_only);
		}
		if (_p->fallback_value) {
			memdelete(_p->fallback_value);
		}
		memdelete(_p);
	}
	_p = nullptr;
}

void Dictionary::operator=(const Dictionary &p_dictionary) {
	if (this == &p_dictionary) {
		return;
	}
	_share_record(p_dictionary);
}

Dictionary::Dictionary(const Dictionary &p_from) {
	_share_record(p_from);
}

Dictionary::Dictionary(std::initializer_list<KeyValue<Variant, Variant>> p_init) {
	_p = memnew(DictionaryShared);
	for (const KeyValue<Variant, Variant> &E : p_init) {
		operator[](E.key) = E.value;
	}
}

Dictionary::Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	_p = memnew(DictionaryShared);
	set_typed(p_key_type, p_key_class_name, p_key_script, p_value_type, p_value_class_name, p_value_script);
	assign(p_base);
}

Dictionary::Dictionary() {
	_p = memnew(DictionaryShared);
}

Dictionary::~Dictionary() {
	_unref();
}

/** Size and order. */

int Dictionary::size() const {
	return int(_p->variant_map.size());
}

bool Dictionary::is_empty() const {
	return _p->variant_map.is_empty();
}

Dictionary::ConstIterator Dictionary::begin() const {
	return _p->variant_map.begin();
}

Dictionary::ConstIterator Dictionary::end() const {
	return _p->variant_map.end();
}

const Variant *Dictionary::next(const Variant *p_key) const {
	if (p_key == nullptr) {
		const ConstIterator first = _p->variant_map.begin();
		return first ? &first->key : nullptr;
	}
	Variant key = *p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "next"), nullptr);
	ConstIterator E = _p->variant_map.find(key);
	if (!E) {
		return nullptr;
	}
	++E;
	return E ? &E->key : nullptr;
}

LocalVector<Variant, false> Dictionary::get_key_list() const {
	LocalVector<Variant, false> keys;
	keys.reserve(_p->variant_map.size());
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		keys.push_back(E.key);
	}
	return keys;
}

Variant Dictionary::get_key_at_position(int p_position) const {
	if (p_position < 0 || p_position >= size()) {
		return Variant();
	}
	int position = 0;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		if (position == p_position) {
			return E.key;
		}
		position++;
	}
	return Variant();
}

Variant Dictionary::get_value_at_position(int p_position) const {
	if (p_position < 0 || p_position >= size()) {
		return Variant();
	}
	int position = 0;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		if (position == p_position) {
			return E.value;
		}
		position++;
	}
	return Variant();
}

Array Dictionary::keys() const {
	Array result;
	if (_p->typed_key.type != Variant::NIL) {
		result.set_typed(uint32_t(_p->typed_key.type), _p->typed_key.class_name, Variant(static_cast<const Object *>(_p->typed_key.script.ptr())));
	}
	if (result.resize(size()) != OK) {
		return result;
	}
	int i = 0;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		result[i++] = E.key;
	}
	return result;
}

Array Dictionary::values() const {
	Array result;
	if (_p->typed_value.type != Variant::NIL) {
		result.set_typed(uint32_t(_p->typed_value.type), _p->typed_value.class_name, Variant(static_cast<const Object *>(_p->typed_value.script.ptr())));
	}
	if (result.resize(size()) != OK) {
		return result;
	}
	int i = 0;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		result[i++] = E.value;
	}
	return result;
}

/** Lookups. */

const Variant *Dictionary::getptr(const Variant &p_key) const {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "getptr"), nullptr);
	return _p->variant_map.getptr(key);
}

Variant *Dictionary::getptr(const Variant &p_key) {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "getptr"), nullptr);
	Variant *value = _p->variant_map.getptr(key);
	if (value != nullptr && unlikely(_p->read_only != nullptr)) {
		// Writes through the pointer must not reach a read-only record.
		*_p->read_only = *value;
		return _p->read_only;
	}
	return value;
}

Variant Dictionary::get_valid(const Variant &p_key) const {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get_valid"), Variant());
	const Variant *value = _p->variant_map.getptr(key);
	return value ? *value : Variant();
}

Variant Dictionary::get(const Variant &p_key, const Variant &p_default) const {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *value = getptr(key);
	return value ? *value : p_default;
}

bool Dictionary::has(const Variant &p_key) const {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has'"), false);
	return _p->variant_map.has(key);
}

bool Dictionary::has_all(const Array &p_keys) const {
	for (int i = 0; i < p_keys.size(); i++) {
		Variant key = p_keys[i];
		ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has_all'"), false);
		if (!_p->variant_map.has(key)) {
			return false;
		}
	}
	return true;
}

Variant Dictionary::find_key(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "find_key"), Variant());
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		if (E.value.hash_compare(value, 0, true)) {
			return E.key;
		}
	}
	return Variant();
}

const Variant &Dictionary::operator[](const Variant &p_key) const {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use `operator[]`"), _reset_fallback(_p));
	const Variant *value = _p->variant_map.getptr(key);
	ERR_FAIL_NULL_V_MSG(value, _shared_nil(), String("Bug: Dictionary::operator[] used when there was no value for the given key \"") + String(key) + "\". Please report.");
	return *value;
}

Variant &Dictionary::operator[](const Variant &p_key) {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use `operator[]`"), _reset_fallback(_p));
	if (unlikely(_p->read_only != nullptr)) {
		const Variant *value = _p->variant_map.getptr(key);
		*_p->read_only = value ? *value : _p->typed_value.default_value();
		return *_p->read_only;
	}
	const uint32_t old_size = _p->variant_map.size();
	Variant &value = _p->variant_map[key];
	if (_p->variant_map.size() > old_size) {
		value = _p->typed_value.default_value();
	}
	return value;
}

/** Mutation. */

bool Dictionary::set(const Variant &p_key, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "set"), false);
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "set"), false);
	_p->variant_map[key] = std::move(value);
	return true;
}

Variant Dictionary::get_or_add(const Variant &p_key, const Variant &p_default) {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *found = getptr(key);
	if (found != nullptr) {
		return *found;
	}
	Variant value = p_default;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "add"), value);
	operator[](key) = value;
	return value;
}

bool Dictionary::erase(const Variant &p_key) {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "erase"), false);
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	return _p->variant_map.erase(key);
}

void Dictionary::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->variant_map.clear();
}

void Dictionary::reserve(int p_new_capacity) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	ERR_FAIL_COND_MSG(p_new_capacity < 0, "New capacity must be non-negative.");
	_p->variant_map.reserve(uint32_t(p_new_capacity));
}

/** Whole dictionaries. */

void Dictionary::merge(const Dictionary &p_dictionary, bool p_overwrite) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	for (const KeyValue<Variant, Variant> &E : p_dictionary._p->variant_map) {
		Variant key = E.key;
		Variant value = E.value;
		ERR_FAIL_COND(!_p->typed_key.validate(key, "merge"));
		ERR_FAIL_COND(!_p->typed_value.validate(value, "merge"));
		if (p_overwrite || !has(key)) {
			operator[](key) = value;
		}
	}
}

Dictionary Dictionary::merged(const Dictionary &p_dictionary, bool p_overwrite) const {
	Dictionary result = duplicate();
	result.merge(p_dictionary, p_overwrite);
	return result;
}

void Dictionary::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	const uint32_t count = _p->variant_map.size();
	if (count < 2) {
		return;
	}

	LocalVector<EntryRef, false> entries;
	entries.reserve(count);
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		entries.push_back(&E);
	}

	// Most dictionaries handed to sort are already in order: find the first
	// descent, and stop when there is none.
	uint32_t cut = 0;
	while (cut + 1 < count && !_is_less(entries[cut + 1]->key, entries[cut]->key)) {
		cut++;
	}
	if (cut + 1 == count) {
		return;
	}

	LocalVector<EntryRef, false> scratch;
	scratch.resize(count);
	_merge_sort(entries.ptr(), scratch.ptr(), cut + 1, count);
	_merge_runs(entries.ptr(), scratch.ptr(), 0, cut + 1, count);

	// Only the chain is relinked: entries stay in their slots.
	LocalVector<const Variant *, false> order;
	order.resize(count);
	for (uint32_t i = 0; i < count; i++) {
		order[i] = &entries[i]->key;
	}
	_p->variant_map.relink_chain(order.ptr(), count);
}

void Dictionary::assign(const Dictionary &p_dictionary) {
	if (_p == p_dictionary._p) {
		return;
	}
	const ContainerTypeValidate &key_target = _p->typed_key;
	const ContainerTypeValidate &value_target = _p->typed_value;
	const AssignSide key_side = _assign_side(key_target, p_dictionary._p->typed_key);
	const AssignSide value_side = _assign_side(value_target, p_dictionary._p->typed_value);

	if (key_side == AssignSide::COPY && value_side == AssignSide::COPY) {
		_p->variant_map = p_dictionary._p->variant_map;
		return;
	}

	if (key_side == AssignSide::REFUSE_OBJECTS || value_side == AssignSide::REFUSE_OBJECTS || key_side == AssignSide::REFUSE_TYPES || value_side == AssignSide::REFUSE_TYPES) {
		const String from = String("Dictionary[") + Variant::get_type_name(p_dictionary._p->typed_key.type) + ", " + Variant::get_type_name(p_dictionary._p->typed_value.type) + "]";
		const String to = String("Dictionary[") + Variant::get_type_name(key_target.type) + ", " + Variant::get_type_name(value_target.type) + "]";
		// The first refusing side, keys before values, picks the message; the
		// one for typed sides lacks its closing quote.
		const AssignSide refusal = (key_side == AssignSide::REFUSE_OBJECTS || key_side == AssignSide::REFUSE_TYPES) ? key_side : value_side;
		const bool objects = refusal == AssignSide::REFUSE_OBJECTS;
		ERR_FAIL_MSG(String("Cannot assign contents of \"") + from + "\" to \"" + to + (objects ? "\"." : "."));
	}

	const uint32_t count = p_dictionary._p->variant_map.size();
	LocalVector<Variant, false> converted_keys;
	LocalVector<Variant, false> converted_values;
	converted_keys.resize(count);
	converted_values.resize(count);

	uint32_t i = 0;
	for (const KeyValue<Variant, Variant> &E : p_dictionary._p->variant_map) {
		ERR_FAIL_COND_MSG(!_assign_element(key_side, key_target, E.key, converted_keys[i]), String("Unable to convert key from \"") + Variant::get_type_name(E.key.get_type()) + "\" to \"" + Variant::get_type_name(key_target.type) + "\".");
		i++;
	}
	i = 0;
	for (const KeyValue<Variant, Variant> &E : p_dictionary._p->variant_map) {
		ERR_FAIL_COND_MSG(!_assign_element(value_side, value_target, E.value, converted_values[i]), String("Unable to convert value at key \"") + String(converted_keys[i]) + "\" from \"" + Variant::get_type_name(E.value.get_type()) + "\" to \"" + Variant::get_type_name(value_target.type) + "\".");
		i++;
	}

	VariantMap new_map;
	new_map.reserve(count);
	for (i = 0; i < count; i++) {
		new_map.insert(converted_keys[i], converted_values[i]);
	}
	_p->variant_map = new_map;
}

Dictionary Dictionary::recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const {
	Dictionary copy;
	copy._p->typed_key = _p->typed_key;
	copy._p->typed_value = _p->typed_value;

	ERR_FAIL_COND_V_MSG(p_recursion_count > MAX_RECURSION, copy, "Max recursion reached");

	copy.reserve(size());
	if (p_deep) {
		for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
			Variant value = E.value.recursive_duplicate(true, p_deep_subresources_mode, p_recursion_count + 1);
			copy[E.key.recursive_duplicate(true, p_deep_subresources_mode, p_recursion_count + 1)] = std::move(value);
		}
		// The outermost deep copy ends the thread's table of the resources
		// copied on the way, so copies are shared within this call only.
		if (p_recursion_count == 0) {
			Resource::release_thread_remap_table();
		}
	} else {
		for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
			copy[E.key] = E.value;
		}
	}
	return copy;
}

Dictionary Dictionary::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0, 0);
}

Dictionary Dictionary::duplicate_deep(int p_deep_subresources_mode) const {
	return recursive_duplicate(true, p_deep_subresources_mode, 0);
}

bool Dictionary::recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const {
	if (_p == p_dictionary._p) {
		return true;
	}
	if (_p->variant_map.size() != p_dictionary._p->variant_map.size()) {
		return false;
	}
	ERR_FAIL_COND_V_MSG(p_recursion_count > MAX_RECURSION, true, "Max recursion reached");
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		const Variant *other = p_dictionary._p->variant_map.getptr(E.key);
		if (other == nullptr || !E.value.hash_compare(*other, p_recursion_count + 1, false)) {
			return false;
		}
	}
	return true;
}

bool Dictionary::operator==(const Dictionary &p_dictionary) const {
	return recursive_equal(p_dictionary, 0);
}

bool Dictionary::operator!=(const Dictionary &p_dictionary) const {
	return !recursive_equal(p_dictionary, 0);
}

uint32_t Dictionary::recursive_hash(int p_recursion_count) const {
	ERR_FAIL_COND_V_MSG(p_recursion_count > MAX_RECURSION, 0, "Max recursion reached");
	uint32_t h = hash_murmur3_one_32(Variant::DICTIONARY);
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		h = hash_murmur3_one_32(E.key.recursive_hash(p_recursion_count + 1), h);
		h = hash_murmur3_one_32(E.value.recursive_hash(p_recursion_count + 1), h);
	}
	return hash_fmix32(h);
}

uint32_t Dictionary::hash() const {
	return recursive_hash(0);
}

/** Typing. */

void Dictionary::set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	ERR_FAIL_COND_MSG(_p->variant_map.size() > 0, "Type can only be set when dictionary is empty.");
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when dictionary has no more than one user.");
	ERR_FAIL_COND_MSG(_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL, "Type can only be set once.");
	ERR_FAIL_COND_MSG((p_key_class_name != StringName() && p_key_type != Variant::OBJECT) || (p_value_class_name != StringName() && p_value_type != Variant::OBJECT), "Class names can only be set for type OBJECT.");
	const Ref<RefCounted> key_script = ContainerTypeValidate::script_from_variant(p_key_script);
	ERR_FAIL_COND_MSG(key_script.is_valid() && p_key_class_name == StringName(), "Script class can only be set together with base class name.");
	const Ref<RefCounted> value_script = ContainerTypeValidate::script_from_variant(p_value_script);
	ERR_FAIL_COND_MSG(value_script.is_valid() && p_value_class_name == StringName(), "Script class can only be set together with base class name.");

	_p->typed_key.type = Variant::Type(p_key_type);
	_p->typed_key.class_name = p_key_class_name;
	_p->typed_key.script = key_script;
	_p->typed_key.label = "TypedDictionary.Key";
	_p->typed_value.type = Variant::Type(p_value_type);
	_p->typed_value.class_name = p_value_class_name;
	_p->typed_value.script = value_script;
	_p->typed_value.label = "TypedDictionary.Value";
}

void Dictionary::set_typed(const ContainerTypeInfo &p_key_type, const ContainerTypeInfo &p_value_type) {
	set_typed(uint32_t(p_key_type.type), p_key_type.class_name, Variant(static_cast<const Object *>(p_key_type.script.ptr())), uint32_t(p_value_type.type), p_value_type.class_name, Variant(static_cast<const Object *>(p_value_type.script.ptr())));
}

bool Dictionary::is_typed() const {
	return _p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL;
}

bool Dictionary::is_typed_key() const {
	return _p->typed_key.type != Variant::NIL;
}

bool Dictionary::is_typed_value() const {
	return _p->typed_value.type != Variant::NIL;
}

bool Dictionary::is_same_typed(const Dictionary &p_other) const {
	return _p->typed_key == p_other._p->typed_key && _p->typed_value == p_other._p->typed_value;
}

bool Dictionary::is_same_typed_key(const Dictionary &p_other) const {
	return _p->typed_key == p_other._p->typed_key;
}

bool Dictionary::is_same_typed_value(const Dictionary &p_other) const {
	return _p->typed_value == p_other._p->typed_value;
}

uint32_t Dictionary::get_typed_key_builtin() const {
	return uint32_t(_p->typed_key.type);
}

uint32_t Dictionary::get_typed_value_builtin() const {
	return uint32_t(_p->typed_value.type);
}

StringName Dictionary::get_typed_key_class_name() const {
	return _p->typed_key.class_name;
}

StringName Dictionary::get_typed_value_class_name() const {
	return _p->typed_value.class_name;
}

Variant Dictionary::get_typed_key_script() const {
	return Variant(static_cast<const Object *>(_p->typed_key.script.ptr()));
}

Variant Dictionary::get_typed_value_script() const {
	return Variant(static_cast<const Object *>(_p->typed_value.script.ptr()));
}

ContainerTypeInfo Dictionary::get_key_type_info() const {
	return _p->typed_key.get_info();
}

ContainerTypeInfo Dictionary::get_value_type_info() const {
	return _p->typed_value.get_info();
}

const ContainerTypeValidate &Dictionary::key_validator() const {
	return _p->typed_key;
}

const ContainerTypeValidate &Dictionary::value_validator() const {
	return _p->typed_value;
}

/** Read-only state. */

void Dictionary::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

bool Dictionary::is_read_only() const {
	return _p->read_only != nullptr;
}
