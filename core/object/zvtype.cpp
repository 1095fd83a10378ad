#include "core/object/zvtype.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/object/method_info.h"
#include "core/os/memory.h"
#include "core/os/thread.h"

ZVType::ZVType(const ZVType *p_super_type, StringName p_name) :
		super_type(p_super_type), name(std::move(p_name)) {
	name_hierarchy.push_back(name);
	if (super_type) {
		for (const StringName &ancestor : super_type->name_hierarchy) {
			name_hierarchy.push_back(ancestor);
		}
	}
}

ZVType::~ZVType() {
	for (KeyValue<StringName, const Enum *> &E : self_enum_map) {
		memdelete(const_cast<Enum *>(E.value));
	}
	for (KeyValue<StringName, const MethodInfo *> &E : self_signal_map) {
		memdelete(const_cast<MethodInfo *>(E.value));
	}
}

void ZVType::initialize() {
	ERR_FAIL_COND(init_state != InitState::UNINITIALIZED);
	if (super_type) {
		// The super type is complete by now (its class initialised first); freeze it.
		const_cast<ZVType *>(super_type)->init_state = InitState::IMMUTABLE;
		constant_map = super_type->constant_map;
		enum_map = super_type->enum_map;
		signal_map = super_type->signal_map;
	}
	init_state = InitState::MUTABLE;
}

StringName ZVType::get_super_type_name() const {
	return super_type ? super_type->name : StringName();
}

void ZVType::bind_integer_constant(const StringName &p_enum_name, const StringName &p_name, int64_t p_value, bool p_is_bitfield) {
	ERR_FAIL_COND(!Thread::is_main_thread());
	ERR_FAIL_COND(init_state != InitState::MUTABLE);
	ERR_FAIL_COND_MSG(self_constant_map.has(p_name), String("Class '") + String(name) + "' already has constant '" + String(p_name) + "'.");

	constant_map[p_name] = p_value;
	self_constant_map[p_name] = p_value;

	if (p_enum_name.is_empty()) {
		return;
	}
	String enum_text = p_enum_name;
	if (enum_text.find_char('.') != -1) {
		// "Class.Enum" files the constant under the enum name alone.
		enum_text = enum_text.get_slicec('.', 1);
	}
	const StringName enum_name = enum_text;

	const Enum **own = self_enum_map.getptr(enum_name);
	if (own) {
		Enum *e = const_cast<Enum *>(*own);
		e->values[p_name] = p_value;
		e->is_bitfield = p_is_bitfield;
		return;
	}
	Enum *e = memnew(Enum);
	e->name = enum_name;
	e->values[p_name] = p_value;
	e->is_bitfield = p_is_bitfield;
	self_enum_map[enum_name] = e;
	enum_map[enum_name] = e;
}

void ZVType::add_signal(MethodInfo p_signal) {
	ERR_FAIL_COND(!Thread::is_main_thread());
	ERR_FAIL_COND(init_state != InitState::MUTABLE);
	const StringName signal_name = p_signal.name;
	ERR_FAIL_COND_MSG(signal_map.has(signal_name), String("Class '") + String(name) + "' already has signal '" + String(signal_name) + "'.");

	MethodInfo *info = memnew(MethodInfo(std::move(p_signal)));
	signal_map[signal_name] = info;
	self_signal_map[signal_name] = info;
}

const AHashMap<StringName, int64_t> &ZVType::get_constant_map(bool p_no_inheritance) const {
	return p_no_inheritance ? self_constant_map : constant_map;
}

const AHashMap<StringName, const ZVType::Enum *> &ZVType::get_enum_map(bool p_no_inheritance) const {
	return p_no_inheritance ? self_enum_map : enum_map;
}

const ZVType::Enum *ZVType::get_integer_constant_enum(const StringName &p_name, bool p_no_inheritance) const {
	for (const KeyValue<StringName, const Enum *> &E : get_enum_map(p_no_inheritance)) {
		if (E.value->values.has(p_name)) {
			return E.value;
		}
	}
	return nullptr;
}

void ZVType::add_class(ZVType *p_type, ZVType *p_super_type) {
	ClassDB::_add_class(p_type, p_super_type);
}
