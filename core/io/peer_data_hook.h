#pragma once

// The shared body of the data hooks of StreamPeerExtension and
// PacketPeerExtension. Their arguments are buffers and counts: a script sees
// each as an integer (pointers as the address they hold), an extension gets
// the addresses of raw slots.

#include "core/error/error_list.h"
#include "core/object/object.h"
#include "core/object/script_instance.h"
#include "core/object/zvvirtual.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <cstdint>

// Runs the data hook p_name of N arguments on p_object; false, leaving r_err
// alone, when neither a script nor the extension implements it.
template <int N>
bool call_peer_data_hook(const Object *p_object, const StringName &p_name, void **p_cell, MethodInfo (*p_describe)(), const int64_t *p_script_args, const void *const *p_slot_ptrs, Error &r_err) {
	if (ScriptInstance *script = p_object->get_script_instance()) {
		Variant args[N];
		const Variant *arg_ptrs[N];
		for (int i = 0; i < N; i++) {
			args[i] = Variant(p_script_args[i]);
			arg_ptrs[i] = &args[i];
		}
		Callable::CallError error;
		error.error = Callable::CallError::CALL_OK;
		const Variant ret = script->callp(p_name, arg_ptrs, N, error);
		if (error.error == Callable::CallError::CALL_OK) {
			r_err = Error(int64_t(ret));
			return true;
		}
	}

	if (ObjectZVExtension *ext = p_object->_get_extension()) {
		if (*p_cell == nullptr) {
			const MethodInfo info = p_describe();
			// The lookup only records the cache word.
			const_cast<Object *>(p_object)->lookup_extension_virtual(info.get_compatibility_hash(), p_cell, p_name, false);
		}
		void *handle = *p_cell;
		if (handle != nullptr && handle != zvvirtual_no_override()) {
			int64_t ret = 0;
			void *instance = p_object->_get_extension_instance();
			if (zvvirtual_uses_call_data(ext)) {
				ext->call_virtual_with_data_func(instance, &p_name, handle, p_slot_ptrs, &ret);
			} else {
				reinterpret_cast<ZVExtensionClassCallVirtual>(handle)(instance, p_slot_ptrs, &ret);
			}
			r_err = Error(ret);
			return true;
		}
	}
	return false;
}
