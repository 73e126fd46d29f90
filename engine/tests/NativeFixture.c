/* A tiny shared library for the native-library tests: a few C entry points with state of their own. */
#include <stdatomic.h>
#include <stdint.h>

static atomic_int g_calls;

int32_t ghfixture_add(int32_t a, int32_t b) {
    atomic_fetch_add(&g_calls, 1);
    return a + b;
}

int32_t ghfixture_calls(void) {
    return atomic_load(&g_calls);
}

const char* ghfixture_name(void) {
    return "ghfixture";
}
