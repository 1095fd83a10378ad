#include <gtest/gtest.h>

#ifdef ZORVO_SANITIZE_ENABLED
// Allocation-failure tests ask for impossible sizes and expect null back.
extern "C" const char *__asan_default_options() {
	return "allocator_may_return_null=1";
}
#endif

int main(int argc, char **argv) {
	testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
