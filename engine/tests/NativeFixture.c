/* A tiny shared library for the native-library tests: a few C entry points with state of their own. */
#include <stdint.h>

static int32_t g_calls;

int32_t ghfixture_add(int32_t a, int32_t b) {
    ++g_calls;
    return a + b;
}

int32_t ghfixture_calls(void) { return g_calls; }

const char* ghfixture_name(void) { return "ghfixture"; }
