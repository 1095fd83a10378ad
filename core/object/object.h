#pragma once

// Object: the root of every engine class, its class boilerplate (ZVCLASS)
// and ObjectDB, the process-wide table that gives each live object an
// ObjectID and resolves identifiers back to objects from any thread.

#include "core/object/method_info.h"
#include "core/object/object_id.h"
#include "core/object/zvtype.h"
#include "core/os/mutex.h"
#include "core/os/spin_lock.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "core/typedefs.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

class ClassDB;
class Object;
class Variant;
class ScriptInstance;
class ZVExtension;
struct ObjectZVExtension;

// What a language or an extension library supplies when it asks an object
// for its wrapper (instance binding). The token names the asker.
typedef void *(*InstanceBindingCreateCallback)(void *p_token, void *p_object);
typedef void (*InstanceBindingFreeCallback)(void *p_token, void *p_object, void *p_binding);
// Told of every reference change of a reference-counted object; false at a
// count of 0 keeps the object alive.
typedef bool (*InstanceBindingReferenceCallback)(void *p_token, void *p_binding, bool p_reference);

struct InstanceBindingCallbacks {
	InstanceBindingCreateCallback create_callback = nullptr;
	InstanceBindingFreeCallback free_callback = nullptr;
	InstanceBindingReferenceCallback reference_callback = nullptr;
};
struct MethodInfo;
struct PropertyInfo;
class Array;
class Dictionary;
template <typename T>
class TypedArray;

// Bits of Object::class_tags: one per frequently tested class, set by that
// class's constructor so a down-cast to it is a single bit test.
enum ClassTag : uint32_t {
	CLASS_TAG_REF_COUNTED = 1 << 0,
	CLASS_TAG_NODE = 1 << 1,
	CLASS_TAG_RESOURCE = 1 << 2,
	CLASS_TAG_SCRIPT = 1 << 3,
	CLASS_TAG_CANVAS_ITEM = 1 << 4,
	CLASS_TAG_CONTROL = 1 << 5,
	CLASS_TAG_NODE_2D = 1 << 6,
	CLASS_TAG_COLLISION_OBJECT_2D = 1 << 7,
	CLASS_TAG_AREA_2D = 1 << 8,
	CLASS_TAG_NODE_3D = 1 << 9,
	CLASS_TAG_VISUAL_INSTANCE_3D = 1 << 10,
	CLASS_TAG_GEOMETRY_INSTANCE_3D = 1 << 11,
	CLASS_TAG_COLLISION_OBJECT_3D = 1 << 12,
	CLASS_TAG_PHYSICS_BODY_3D = 1 << 13,
	CLASS_TAG_MESH_INSTANCE_3D = 1 << 14,
};

// Declares that m_class owns the class tag m_tag: Object::cast_to<m_class>
// then tests the bit instead of asking the object. The class's constructor
// must still set the bit with _add_class_tags.
#define ZVCLASS_TAG(m_class, m_tag)             \
public:                                         \
	using _class_tag_owner = m_class;           \
	static constexpr uint32_t _class_tag = m_tag; \
                                                \
private:

// A class that declares its own class tag (not one inherited from an ancestor).
template <typename T>
concept _HasOwnClassTag = requires {
	typename T::_class_tag_owner;
	T::_class_tag;
} && std::is_same_v<typename T::_class_tag_owner, T>;

// The class that declares a member function, from a pointer to it: a class
// declares a hook itself when naming the hook through the class yields a
// member of that very class (an inherited hook yields the ancestor's).
template <typename T>
struct _HookOwner;
template <typename C, typename R, typename... A>
struct _HookOwner<R (C::*)(A...)> {
	using type = C;
};
template <typename C, typename R, typename... A>
struct _HookOwner<R (C::*)(A...) const> {
	using type = C;
};
#define ZVCLASS_DECLARES_HOOK(m_class, m_hook) (std::is_same_v<typename _HookOwner<decltype(&m_class::m_hook)>::type, m_class>)

// Per-class static data of the boilerplate: one instance per class, created
// with the program. The identity marker is the object itself (its address).
struct _ClassStatics {
	ZVType *zvtype = nullptr;
	std::atomic<bool> zvtype_created{ false };
	BinaryMutex zvtype_lock;
	std::atomic<bool> initialized{ false };
	BinaryMutex initialize_lock;
};

// Creates the record of a class once (double-checked under the class's lock)
// and hands its pointer's address to the class database's autorelease pool.
ZVType *_zvclass_create_zvtype(_ClassStatics &p_statics, const char *p_name, const ZVType *p_super);
// Enters the class in the class database and opens its record.
void _zvclass_register(ZVType *p_type, ZVType *p_super);
// The dictionary form of each entry, in order, in an array typed to dictionaries.
Array property_list_to_array(const List<PropertyInfo> &p_list);
Array property_list_to_array(const Vector<PropertyInfo> &p_list);
// The category entry of a class and the properties it declares itself,
// each passed through the object's validate_property.
void _zvclass_append_class_properties(const ZVType *p_type, List<PropertyInfo> *p_list, const Object *p_validator);

// The boilerplate of a registered class: its type record, identity marker,
// one-time class initialisation and the links of the chained hooks. Place it
// first in the class body: `class Node : public Object { ZVCLASS(Node, Object); ... };`
#define ZVCLASS(m_class, m_inherits)                                                                   \
private:                                                                                               \
	friend class ::ClassDB;                                                                            \
	static inline _ClassStatics _zvclass_statics;                                                      \
                                                                                                       \
public:                                                                                                \
	using self_type = m_class;                                                                         \
	using super_type = m_inherits;                                                                     \
	static ZVType *get_zvtype_static() {                                                               \
		if (likely(_zvclass_statics.zvtype_created.load(std::memory_order_acquire))) {                 \
			return _zvclass_statics.zvtype;                                                            \
		}                                                                                              \
		return _zvclass_create_zvtype(_zvclass_statics, #m_class, m_inherits::get_zvtype_static());    \
	}                                                                                                  \
	static const StringName &get_class_static() { return get_zvtype_static()->get_name(); }           \
	static void *get_class_ptr_static() { return &_zvclass_statics; }                                  \
	static void initialize_class() {                                                                   \
		if (likely(_zvclass_statics.initialized.load(std::memory_order_acquire))) {                    \
			return;                                                                                    \
		}                                                                                              \
		MutexLock<BinaryMutex> init_lock(_zvclass_statics.initialize_lock);                           \
		if (_zvclass_statics.initialized.load(std::memory_order_relaxed)) {                            \
			return;                                                                                    \
		}                                                                                              \
		m_inherits::initialize_class();                                                                \
		_zvclass_register(get_zvtype_static(), m_inherits::get_zvtype_static());                       \
		if (&m_class::_bind_methods != &m_inherits::_bind_methods) {                                   \
			m_class::_bind_methods();                                                                  \
		}                                                                                              \
		if (&m_class::_bind_compatibility_methods != &m_inherits::_bind_compatibility_methods) {       \
			m_class::_bind_compatibility_methods();                                                    \
		}                                                                                              \
		_zvclass_statics.initialized.store(true, std::memory_order_release);                           \
	}                                                                                                  \
                                                                                                       \
protected:                                                                                             \
	virtual void _initialize_class_hook() override { m_class::initialize_class(); }                   \
	virtual bool _set_chain(const StringName &p_name, const Variant &p_value) override {               \
		if (m_inherits::_set_chain(p_name, p_value)) {                                                  \
			return true;                                                                               \
		}                                                                                              \
		if constexpr (ZVCLASS_DECLARES_HOOK(m_class, _set)) {                                         \
			return m_class::_set(p_name, p_value);                                                     \
		}                                                                                              \
		return false;                                                                                  \
	}                                                                                                  \
	virtual bool _get_chain(const StringName &p_name, Variant &r_ret) const override {                 \
		if constexpr (ZVCLASS_DECLARES_HOOK(m_class, _get)) {                                         \
			if (m_class::_get(p_name, r_ret)) {                                                        \
				return true;                                                                           \
			}                                                                                          \
		}                                                                                              \
		return m_inherits::_get_chain(p_name, r_ret);                                                  \
	}                                                                                                  \
	virtual void _validate_property_chain(PropertyInfo &p_property) const override {                   \
		m_inherits::_validate_property_chain(p_property);                                              \
		if constexpr (ZVCLASS_DECLARES_HOOK(m_class, _validate_property)) {                           \
			m_class::_validate_property(p_property);                                                   \
		}                                                                                              \
	}                                                                                                  \
	virtual bool _property_can_revert_chain(const StringName &p_name) const override {                 \
		if constexpr (ZVCLASS_DECLARES_HOOK(m_class, _property_can_revert)) {                         \
			if (m_class::_property_can_revert(p_name)) {                                               \
				return true;                                                                           \
			}                                                                                          \
		}                                                                                              \
		return m_inherits::_property_can_revert_chain(p_name);                                         \
	}                                                                                                  \
	virtual bool _property_get_revert_chain(const StringName &p_name, Variant &r_ret) const override { \
		if constexpr (ZVCLASS_DECLARES_HOOK(m_class, _property_get_revert)) {                         \
			if (m_class::_property_get_revert(p_name, r_ret)) {                                        \
				return true;                                                                           \
			}                                                                                          \
		}                                                                                              \
		return m_inherits::_property_get_revert_chain(p_name, r_ret);                                  \
	}                                                                                                  \
	virtual void _get_property_list_chain(List<PropertyInfo> *p_list, bool p_reversed) const override { \
		if (!p_reversed) {                                                                             \
			m_inherits::_get_property_list_chain(p_list, p_reversed);                                  \
		}                                                                                              \
		_zvclass_append_class_properties(m_class::get_zvtype_static(), p_list, this);                  \
		if constexpr (ZVCLASS_DECLARES_HOOK(m_class, _get_property_list)) {                           \
			m_class::_get_property_list(p_list);                                                       \
		}                                                                                              \
		if (p_reversed) {                                                                              \
			m_inherits::_get_property_list_chain(p_list, p_reversed);                                  \
		}                                                                                              \
	}                                                                                                  \
	virtual void _notification_forward_chain(int p_what) override {                                    \
		m_inherits::_notification_forward_chain(p_what);                                               \
		if constexpr (ZVCLASS_DECLARES_HOOK(m_class, _notification)) {                                \
			m_class::_notification(p_what);                                                            \
		}                                                                                              \
	}                                                                                                  \
	virtual void _notification_backward_chain(int p_what) override {                                   \
		if constexpr (ZVCLASS_DECLARES_HOOK(m_class, _notification)) {                                \
			m_class::_notification(p_what);                                                            \
		}                                                                                              \
		m_inherits::_notification_backward_chain(p_what);                                              \
	}                                                                                                  \
	virtual ZVType *_get_class_zvtype() const override { return m_class::get_zvtype_static(); }        \
                                                                                                       \
public:                                                                                                \
	virtual bool _is_class_token(void *p_token) const override {                                       \
		return p_token == m_class::get_class_ptr_static() || m_inherits::_is_class_token(p_token);     \
	}                                                                                                  \
                                                                                                       \
private:

class Object {
	friend class ClassDB;
	friend class ObjectDB;

public:
	enum {
		NOTIFICATION_POSTINITIALIZE = 0,
		NOTIFICATION_PREDELETE = 1,
		NOTIFICATION_EXTENSION_RELOADED = 2,
		// Sent only during deletion, after the veto point; not exposed to scripts.
		NOTIFICATION_PREDELETE_RELEASE = 3,
	};

	enum ConnectFlags : uint32_t {
		// Queued on the deferred-call queue instead of called during the emission.
		CONNECT_DEFERRED = 1,
		CONNECT_PERSIST = 2,
		// Removed when the signal is next emitted, before any handler runs.
		CONNECT_ONE_SHOT = 4,
		// Connecting again counts up; each plain disconnect counts down.
		CONNECT_REFERENCE_COUNTED = 8,
		// The emitting object is passed as an extra argument.
		CONNECT_APPEND_SOURCE_OBJECT = 16,
	};

	// One connection as the rest of the engine sees it.
	struct Connection {
		::Signal signal;
		Callable callable;
		uint32_t flags = 0;

		bool operator<(const Connection &p_conn) const;
		// The dictionary form: "signal", "callable", "flags".
		operator Variant() const;

		Connection() {}
		// Reads the dictionary form; missing keys leave their field empty.
		Connection(const Variant &p_variant);
	};

private:
	struct CallableHasher {
		static _FORCE_INLINE_ uint32_t hash(const Callable &p_callable) { return p_callable.hash(); }
	};

	// One connection of one signal.
	struct ConnectionSlot {
		int32_t connect_count = 0;
		Connection connection;
		// The copy in the target's incoming_connections; null without a target.
		List<Connection>::Element *incoming_entry = nullptr;
	};

	// The state of one signal on one object.
	struct SignalEntry {
		// Empty name unless added as a user signal.
		MethodInfo user_signal;
		// Keyed by the callable's comparison base; insertion order is emission order.
		HashMap<Callable, ConnectionSlot, CallableHasher> slot_map;
		bool removable = false;
	};

	HashMap<StringName, SignalEntry> signal_map;
	// Allocated with its first entry, freed when it becomes empty.
	List<Connection> *incoming_connections = nullptr;

	// Whether the class (or its ancestors) declares the signal.
	bool _class_has_signal(const StringName &p_name) const;
	void _add_incoming(Object *p_target, ConnectionSlot &p_slot);
	static void _erase_incoming(Object *p_target, List<Connection>::Element *p_entry);
	void _clear_signals_on_destruction();

private:
	static inline _ClassStatics _zvclass_statics;

	// Created by post-initialisation when _uses_signal_lock answers true.
	Mutex *signal_lock = nullptr;
	// 1 after construction; raised while a call or emission runs on the object.
	std::atomic<uint32_t> lock_count{ 0 };
	ObjectID instance_id;
	uint32_t class_tags = 0;
	bool signals_blocked = false;
	bool can_translate = true;
	bool emitting = false;
	bool predelete_ok = false;
	bool queued_for_deletion = false;
	bool edited = false;
	uint32_t edited_version = 0;
	HashSet<String> editor_section_folding;
	// Filled by post-initialisation; cleared when the pre-delete release starts.
	ZVType *zvtype_cache = nullptr;
	StringName translation_domain;
	// Free-form named values, in insertion order; entries never move.
	HashMap<StringName, Variant> metadata;
	// "metadata/<key>" to the value of <key> in metadata, one entry per key.
	HashMap<StringName, Variant *> metadata_properties;
	// The extension class this object is an instance of and the extension's
	// own instance data; both null for engine classes. Set by ClassDB.
	ObjectZVExtension *_extension = nullptr;
	void *_extension_instance = nullptr;

	// Owned; null without a script. The object's script is this instance's script.
	ScriptInstance *script_instance = nullptr;

	// One wrapper per language or library that asked for one. 32 bytes.
	struct InstanceBinding {
		void *binding = nullptr;
		void *token = nullptr;
		InstanceBindingFreeCallback free_callback = nullptr;
		InstanceBindingReferenceCallback reference_callback = nullptr;
	};
	// Guards _instance_bindings and instance_binding_count; not recursive.
	BinaryMutex instance_binding_lock;
	// Capacity is the smallest power of two not below the count; never shrinks.
	InstanceBinding *_instance_bindings = nullptr;
	uint32_t instance_binding_count = 0;

	// A resolved extension virtual's cache cell, to reset when the library reloads.
	struct VirtualMethodTracker {
		void **method = nullptr;
		VirtualMethodTracker *next = nullptr;
	};
	VirtualMethodTracker *virtual_method_trackers = nullptr;

	void _free_virtual_method_trackers();
	void _free_script_instance();
	void _release_extension_instance();

	void _construct_object(bool p_reference);

protected:
	// Hooks a class may declare for itself; these defaults are never called by the chains.
	bool _set(const StringName &, const Variant &) { return false; }
	bool _get(const StringName &, Variant &) const { return false; }
	void _get_property_list(List<PropertyInfo> *) const {}
	void _validate_property(PropertyInfo &) const {}
	bool _property_can_revert(const StringName &) const { return false; }
	bool _property_get_revert(const StringName &, Variant &) const { return false; }
	void _notification(int) {}
	// The script-facing interface every class inherits.
	static void _bind_methods();
	static void _bind_compatibility_methods();

	// Script-facing forms of native operations that take output pointers or lists.
	void _set_bind(const StringName &p_property, const Variant &p_value);
	Variant _get_bind(const StringName &p_property) const;
	void _set_indexed_bind(const NodePath &p_property_path, const Variant &p_value);
	Variant _get_indexed_bind(const NodePath &p_property_path) const;
	TypedArray<Dictionary> _get_property_list_bind() const;
	TypedArray<Dictionary> _get_method_list_bind() const;
	TypedArray<StringName> _get_meta_list_bind() const;
	int _get_method_argument_count_bind(const StringName &p_method) const;
	// Queues a set for the next flush of the deferred-call queue.
	void _set_deferred(const StringName &p_property, const Variant &p_value);
	// Variadic: the first argument names the method; the call is queued.
	Variant _call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);

	// Links generated by ZVCLASS for every class.
	virtual void _initialize_class_hook() { initialize_class(); }
	// Base first; stops at the first class whose _set handles the name.
	virtual bool _set_chain(const StringName &, const Variant &) { return false; }
	// Derived first; stops at the first class whose _get handles the name.
	virtual bool _get_chain(const StringName &, Variant &) const { return false; }
	// Base first; every declared hook sees the changes of the ones before it.
	virtual void _validate_property_chain(PropertyInfo &) const {}
	// Base first unless p_reversed; Object itself contributes nothing.
	virtual void _get_property_list_chain(List<PropertyInfo> *, bool) const {}
	virtual bool _property_can_revert_chain(const StringName &) const { return false; }
	virtual bool _property_get_revert_chain(const StringName &, Variant &) const { return false; }
	virtual void _notification_forward_chain(int) {}
	virtual void _notification_backward_chain(int) {}
	virtual String _to_string();
	virtual ZVType *_get_class_zvtype() const { return get_zvtype_static(); }
	virtual bool _uses_signal_lock() const { return true; }

	// Reference counting tells the other holders of a reference-counted object
	// (script instance, extension, instance bindings) when its count moves
	// between 1 and 2 or reaches 0. The second answers whether the object may die.
	void _holders_referenced();
	bool _holders_unreferenced(bool p_at_zero);

	// Sets tag bits; called by the constructor of a tagged class.
	void _add_class_tags(uint32_t p_tags) { class_tags |= p_tags; }
	void _set_emitting(bool p_emitting) { emitting = p_emitting; }

	// The reference-counted form; only RefCounted uses it.
	explicit Object(bool p_reference);

public:
	using self_type = Object;

	Object();
	virtual ~Object();

	Object(const Object &) = delete;
	Object &operator=(const Object &) = delete;

	// Boilerplate of the root class.
	static ZVType *get_zvtype_static();
	static const StringName &get_class_static() { return get_zvtype_static()->get_name(); }
	static void *get_class_ptr_static() { return &_zvclass_statics; }
	static void initialize_class();
	// Object's static registration hook run by core type registration; nothing to do.
	static void register_custom_data_to_otdb() {}
	// True when the token is the identity marker of this object's class or an ancestor's.
	virtual bool _is_class_token(void *p_token) const { return p_token == get_class_ptr_static(); }
	_FORCE_INLINE_ bool is_class_ptr(void *p_token) const { return _is_class_token(p_token); }

	virtual String get_class_name_for_saving() const { return get_class_name(); }
	virtual StringName get_translation_domain() const { return translation_domain; }
	virtual void set_translation_domain(const StringName &p_domain) { translation_domain = p_domain; }

	// Run by memnew right after the most-derived constructor.
	void postinitialize();
	// Caches the type record and registers the class.
	void postinitialize_type();
	// Creates the signal lock and sends NOTIFICATION_POSTINITIALIZE.
	void postinitialize_notify();
	// Run by memdelete; false means a NOTIFICATION_PREDELETE handler vetoed the deletion.
	bool predelete();
	// memnew / memdelete hooks (core/os/memory.h).
	void _postinitialize() { postinitialize(); }
	bool _predelete() { return predelete(); }

	// Sends a notification along the class chain from Object down, then to
	// the extension and the script; when p_reversed, script and extension
	// first, then the chain from the most derived class up.
	void notification(int p_what, bool p_reversed = false);

	// Calls a method by name: "free", then the script instance, then the
	// class's bound methods (own class first, then its ancestors). A method
	// that is not found gives CALL_ERROR_METHOD_NOT_FOUND and NIL.
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// As callp, allowing only const methods (CALL_ERROR_METHOD_NOT_CONST otherwise).
	virtual Variant callp_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const;
	// Calls with the array's elements as arguments; reports a failed call and returns NIL.
	Variant callv(const StringName &p_method, const Array &p_args);
	// Native convenience: calls with the given values; the call error is dropped.
	template <typename... VarArgs>
	Variant call(const StringName &p_method, VarArgs... p_args);
	// The script-facing variadic form: the first argument is the method's name.
	Variant _call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);

	// Lowers the lock count raised for a call, unless the object is being released.
	void _unlock_after_call();

	bool has_method(const StringName &p_method) const;
	// The method's argument count ("free" has 0); r_is_valid false and 0 when unknown.
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	// Appends the descriptions of the class's methods, inherited ones included.
	void get_method_list(List<MethodInfo> *p_list) const;

	// Whether this object stands in for an extension class whose library is not loaded.
	bool is_extension_placeholder() const;

	// Script and extension instances.
	// Replaces the script instance, destroying the previous one; no signal.
	void set_script_instance(ScriptInstance *p_instance);
	_FORCE_INLINE_ ScriptInstance *get_script_instance() const { return script_instance; }
	_FORCE_INLINE_ ObjectZVExtension *_get_extension() const { return _extension; }
	_FORCE_INLINE_ void *_get_extension_instance() const { return _extension_instance; }
	// Drops the extension instance before its library is reloaded.
	void clear_internal_extension();
	// Recreates the extension instance from the reloaded class record.
	void reset_internal_extension(ObjectZVExtension *p_extension);
	// Resolves an extension's override of a virtual into p_cell (all bits set when absent).
	void lookup_extension_virtual(uint32_t p_compat_hash, void **p_cell, const StringName &p_name, bool p_legacy);
	// The class name this object shows to p_library: its own extension class,
	// or the nearest exposed engine class.
	StringName get_class_name_for_extension_library(const ZVExtension *p_library) const;
	// Points the type-record cache at the extension class's record, or the native one.
	void refresh_zvtype_cache();
	// Lowers the lock count of the object with this id, when it still exists.
	static void unlock_if_alive(ObjectID p_id);

	// Instance bindings.
	// Sets the first binding; refused when the first entry already holds one.
	void set_instance_binding(void *p_token, void *p_binding, const InstanceBindingCallbacks *p_callbacks);
	// The binding of p_token; created through p_callbacks when missing (null callbacks: no creation).
	void *get_instance_binding(void *p_token, const InstanceBindingCallbacks *p_callbacks);
	bool has_instance_binding(void *p_token);
	void free_instance_binding(void *p_token);
	uint32_t get_instance_binding_count() const { return instance_binding_count; }

	// Clears the paths of the built-in resources found in this object's properties.
	void clear_built_in_resource_paths();
	static void clear_built_in_resource_paths_in_value(const Variant &p_value);

	// Vetoes the deletion in progress; meant for a NOTIFICATION_PREDELETE handler.
	void cancel_free() { predelete_ok = false; }
	// Takes the object out of the database, for objects that must outlive the leak report.
	void remove_from_object_db();

	_FORCE_INLINE_ ObjectID get_instance_id() const { return instance_id; }
	_FORCE_INLINE_ bool is_ref_counted() const { return (class_tags & CLASS_TAG_REF_COUNTED) != 0; }
	_FORCE_INLINE_ uint32_t get_class_tags() const { return class_tags; }
	_FORCE_INLINE_ bool has_class_tags(uint32_t p_tags) const { return (class_tags & p_tags) == p_tags; }

	String to_string();

	const ZVType &get_zvtype() const;
	const StringName &get_class_name() const;
	// The class name as registered; an extension instance's is its extension class's.
	const StringName &get_class_name_ptr() const { return get_class_name(); }
	// Whether the interned name is the name of this object's class or of an ancestor.
	bool is_class_ptr_in_list(const StringName &p_class) const;
	bool is_class(const String &p_class) const;
	String get_class() const { return get_class_name(); }

	bool is_queued_for_deletion() const { return queued_for_deletion; }
	void _set_queued_for_deletion(bool p_queued) { queued_for_deletion = p_queued; }
	bool is_blocking_signals() const { return signals_blocked; }
	// A blocked object's emissions return ERR_CANT_ACQUIRE_RESOURCE and call nothing.
	void set_block_signals(bool p_block) { signals_blocked = p_block; }
	bool is_emitting() const { return emitting; }

	// Signals.
	virtual Error emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount);
	virtual bool has_signal(const StringName &p_name) const;
	virtual void get_signal_list(List<MethodInfo> *p_signals) const;
	virtual void get_signal_connection_list(const StringName &p_signal, List<Connection> *p_connections) const;
	virtual void get_all_signal_connections(List<Connection> *p_connections) const;
	virtual int get_persistent_signal_connection_count() const;
	virtual uint32_t get_signal_connection_flags(const StringName &p_name, const Callable &p_callable) const;
	virtual void get_signals_connected_to_this(List<Connection> *p_connections) const;
	virtual Error connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags = 0);
	virtual void disconnect(const StringName &p_signal, const Callable &p_callable);
	virtual bool is_connected(const StringName &p_signal, const Callable &p_callable) const;
	virtual bool has_connections(const StringName &p_signal) const;

	// True when a connection was removed; force ignores the reference count.
	bool _disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force = false);
	bool has_user_signal(const StringName &p_name) const;
	// A signal of this object only; its entry is not removable.
	void add_user_signal(const MethodInfo &p_signal);
	void notify_property_list_changed();

	// Native convenience: emits with the given values.
	template <typename... VarArgs>
	Error emit_signal(const StringName &p_name, VarArgs... p_args);

	// Script-facing forms.
	Error _emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// Adds a removable user signal; each element of p_arguments describes one argument.
	void _add_user_signal(const String &p_name, const Array &p_arguments);
	void _remove_user_signal(const StringName &p_name);
	TypedArray<Dictionary> _get_signal_list() const;
	TypedArray<Dictionary> _get_signal_connection_list(const StringName &p_signal) const;
	TypedArray<Dictionary> _get_incoming_connections() const;

	void set_message_translation(bool p_enable) { can_translate = p_enable; }
	bool can_translate_messages() const { return can_translate; }

	void set_edited(bool p_edited);
	bool is_edited() const { return edited; }
	uint32_t get_edited_version() const { return edited_version; }
	void set_inspector_section_unfolded(const String &p_section, bool p_unfolded, bool p_initializing = false);
	bool is_inspector_section_unfolded(const String &p_section) const;

	// Property access: the script instance, the extension, the class
	// database's declared properties, "script", metadata, the script's
	// fallback and the classes' own _set/_get, in that order.
	void set(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr);
	Variant get(const StringName &p_name, bool *r_valid = nullptr) const;
	// As set/get for a String or StringName key; any other key is invalid.
	virtual void set_keyed(const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr);
	virtual Variant get_keyed(const Variant &p_key, bool *r_valid = nullptr) const;
	// A property, then members of its value one name at a time.
	void set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid = nullptr);
	Variant get_indexed(const Vector<StringName> &p_names, bool *r_valid = nullptr) const;
	Variant::Type get_declared_property_type(const StringName &p_name, bool *r_valid = nullptr) const;
	Variant::Type get_declared_property_type_indexed(const Vector<StringName> &p_names, bool *r_valid = nullptr) const;
	void get_property_list(List<PropertyInfo> *p_list, bool p_reversed = false) const;
	// Lets the classes adjust a listed property in place.
	void validate_property(PropertyInfo &p_property) const;
	bool property_can_revert(const StringName &p_name) const;
	Variant property_get_revert(const StringName &p_name) const;

	virtual bool has_meta(const StringName &p_name) const;
	// Nil erases the key; a new key must be an ASCII identifier.
	virtual void set_meta(const StringName &p_name, const Variant &p_value);
	virtual void remove_meta(const StringName &p_name);
	virtual Variant get_meta(const StringName &p_name, const Variant &p_default = Variant()) const;
	virtual void get_meta_list(List<StringName> *p_list) const;
	virtual void copy_meta_from(const Object *p_source);

	virtual void set_script(const Variant &p_script);
	virtual Variant get_script() const;

	String tr(const StringName &p_message, const StringName &p_context = StringName()) const;
	String tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;
	// The locale this object's texts are shown in: its translation domain's
	// override, else the translation server's locale.
	String get_effective_locale() const;

	// Quoted candidates for argument p_idx of p_function, for code completion.
	virtual void get_argument_options(const StringName &p_function, int p_idx, List<String> *r_options) const;

	uint32_t get_lock_count() const { return lock_count.load(std::memory_order_acquire); }
	Mutex *get_signal_lock() const { return signal_lock; }

	// Safe down-cast: null when the object is null or not a T.
	template <typename T>
	static T *cast_to(Object *p_object) {
		if (p_object == nullptr) {
			return nullptr;
		}
		if constexpr (std::is_same_v<std::remove_cv_t<T>, Object>) {
			return p_object;
		} else if constexpr (_HasOwnClassTag<T>) {
			return (p_object->class_tags & T::_class_tag) ? static_cast<T *>(p_object) : nullptr;
		} else {
			return p_object->_is_class_token(T::get_class_ptr_static()) ? static_cast<T *>(p_object) : nullptr;
		}
	}

	template <typename T>
	static const T *cast_to(const Object *p_object) {
		return cast_to<T>(const_cast<Object *>(p_object));
	}
};

template <typename... VarArgs>
Error Object::emit_signal(const StringName &p_name, VarArgs... p_args) {
	Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() };
	const Variant *argptrs[sizeof...(p_args) + 1];
	for (uint32_t i = 0; i < sizeof...(p_args); i++) {
		argptrs[i] = &args[i];
	}
	return emit_signalp(p_name, sizeof...(p_args) == 0 ? nullptr : argptrs, int(sizeof...(p_args)));
}

template <typename... VarArgs>
Variant Object::call(const StringName &p_method, VarArgs... p_args) {
	Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() };
	const Variant *argptrs[sizeof...(p_args) + 1];
	for (uint32_t i = 0; i < sizeof...(p_args); i++) {
		argptrs[i] = &args[i];
	}
	Callable::CallError error;
	return callp(p_method, sizeof...(p_args) == 0 ? nullptr : argptrs, int(sizeof...(p_args)), error);
}

// A slot of the object table. 16 bytes.
struct ObjectSlot {
	// Bits 0-38 validator (0: free), 39-62 next free slot, 63 reference-counted.
	uint64_t bits = 0;
	Object *object = nullptr;

	static constexpr uint64_t VALIDATOR_MASK = (uint64_t(1) << 39) - 1;
	static constexpr int NEXT_FREE_SHIFT = 39;
	static constexpr uint64_t NEXT_FREE_MASK = (uint64_t(1) << 24) - 1;
	static constexpr uint64_t REF_COUNTED_BIT = uint64_t(1) << 63;

	_FORCE_INLINE_ uint64_t get_validator() const { return bits & VALIDATOR_MASK; }
	_FORCE_INLINE_ void set_validator(uint64_t p_validator) { bits = (bits & ~VALIDATOR_MASK) | (p_validator & VALIDATOR_MASK); }
	_FORCE_INLINE_ uint32_t get_next_free() const { return uint32_t((bits >> NEXT_FREE_SHIFT) & NEXT_FREE_MASK); }
	_FORCE_INLINE_ void set_next_free(uint32_t p_slot) { bits = (bits & ~(NEXT_FREE_MASK << NEXT_FREE_SHIFT)) | ((uint64_t(p_slot) & NEXT_FREE_MASK) << NEXT_FREE_SHIFT); }
	_FORCE_INLINE_ bool get_is_ref_counted() const { return (bits & REF_COUNTED_BIT) != 0; }
	_FORCE_INLINE_ void set_is_ref_counted(bool p_ref) { bits = p_ref ? (bits | REF_COUNTED_BIT) : (bits & ~REF_COUNTED_BIT); }
};

class ObjectDB {
	friend class Object;

public:
	static constexpr uint32_t SLOT_BITS = 24;
	static constexpr uint64_t SLOT_MASK = (uint64_t(1) << SLOT_BITS) - 1;
	static constexpr uint64_t VALIDATOR_MASK = (uint64_t(1) << 39) - 1;

private:
	static ObjectSlot *object_slots;
	static uint32_t slot_count;
	static uint32_t slot_max;
	static uint64_t validator_counter;
	static SpinLock spin_lock;

	// Called only by the Object constructors and by removal from the database.
	static ObjectID add_instance(Object *p_object);
	static void remove_instance(Object *p_object);

public:
	typedef void (*DebugFunc)(Object *p_obj, void *p_user_data);

	// The live object with this identifier, or null. Safe from any thread.
	_ALWAYS_INLINE_ static Object *get_instance(ObjectID p_instance_id) {
		const uint64_t id = p_instance_id;
		const uint32_t slot = uint32_t(id & SLOT_MASK);
		ERR_FAIL_COND_V(slot >= slot_max, nullptr); // Checked without the lock: the table only grows.
		const uint64_t validator = (id >> SLOT_BITS) & VALIDATOR_MASK;
		spin_lock.lock();
		Object *object = object_slots[slot].get_validator() == validator ? object_slots[slot].object : nullptr;
		spin_lock.unlock();
		return object;
	}

	template <typename T>
	_ALWAYS_INLINE_ static T *get_instance(ObjectID p_instance_id) {
		return Object::cast_to<T>(get_instance(p_instance_id));
	}

	// Calls p_func for every live object in slot order, with the table locked:
	// the callback must not create, free or look up objects.
	static void debug_objects(DebugFunc p_func, void *p_user_data);
	static int get_object_count();
	// Current capacity of the table.
	static uint32_t get_slot_max();
	// The leak report and the release of the table, at shutdown. The table
	// starts empty again afterwards.
	static void cleanup();
};
