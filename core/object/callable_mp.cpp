#include "core/object/callable_mp.h"

#include "core/error/error_macros.h"

void _callable_mp_report_invalid_object(uint64_t p_object_id) {
	_err_print_error_string_message("call", "core/object/callable_mp", 101, "Parameter \"ObjectDB::get_instance(ObjectID(data.object_id))\" is null.", String("Invalid Object id '") + String::num_uint64(p_object_id) + "', can't call method.");
}
