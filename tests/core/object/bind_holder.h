#pragma once

// Owns one method binder for the duration of a test.

#include "core/object/method_bind.h"
#include "core/os/memory.h"

struct BindHolder {
	MethodBind *bind;
	explicit BindHolder(MethodBind *p_bind) :
			bind(p_bind) {}
	~BindHolder() { memdelete(bind); }
	BindHolder(const BindHolder &) = delete;
	BindHolder &operator=(const BindHolder &) = delete;
	MethodBind *operator->() const { return bind; }
};
