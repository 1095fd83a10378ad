#include "core/string/string_name.h"

#include <gtest/gtest.h>

#ifdef ZORVO_SANITIZE_ENABLED
// Allocation-failure tests ask for impossible sizes and expect null back.
extern "C" const char *__asan_default_options() {
	return "allocator_may_return_null=1";
}
#endif

int main(int argc, char **argv) {
	testing::InitGoogleTest(&argc, argv);
	const int result = RUN_ALL_TESTS();
	// The name table closes before static objects are destroyed, as it does
	// at the engine's exit: names held by statics then let go silently.
	if (StringName::is_configured()) {
		StringName::cleanup();
	}
	return result;
}
