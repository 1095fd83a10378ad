#pragma once

// Records that travel as the data of debugger messages, each with its
// conversion to and from the flat Array that goes inside a message. The
// running program serialises them and the debugger front end reads them
// back with the same element order.

#include "core/debugger/script_debugger.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

struct DebuggerMarshalls {
	struct ScriptStackVariable {
		String name;
		Variant value;
		int type = -1; // 0 local, 1 member, 2 global, 3 evaluation result.
		int var_type = -1;
		String class_name;

		// Values whose encoding exceeds p_max_size travel as nil, their type tag kept.
		Array serialize(int p_max_size = 1 << 20);
		bool deserialize(const Array &p_arr);
	};

	struct ScriptStackDump {
		Vector<ScriptLanguage::StackInfo> frames;
		Array serialize();
		// Appends the frames read to frames.
		bool deserialize(const Array &p_arr);
	};

	struct OutputError {
		int hr = -1;
		int min = -1;
		int sec = -1;
		int msec = -1;
		String source_file;
		String source_func;
		int source_line = -1;
		String error;
		String error_descr;
		bool warning = false;
		Vector<ScriptLanguage::StackInfo> callstack;

		Array serialize();
		bool deserialize(const Array &p_arr);
	};

	// Class name of a stack variable's value: the script's global class name
	// when it has one, else the native class; empty for non-objects.
	static String value_type_name(const Variant &p_value);
};
