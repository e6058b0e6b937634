// The Duktape engine built into this library from the amalgamated source Debian ships with
// duktape-dev. The packaged shared library is configured without the execution time-out hook,
// so a runaway script could never be stopped; this build keeps the packaged configuration and
// turns on only:
// - the interrupt counter with the time-out check, which asks TScriptControl every 256
//   instructions whether the run must end (a time-out or a host abort);
// - C++ exceptions instead of setjmp/longjmp, so that an error raised through C++ frames of the
//   host bindings runs their destructors, and a stray C++ exception becomes a script error.
// The source is compiled as C++ in its own translation unit with its warnings silenced.

#include <exception>
#include <stdexcept>

// The configuration is read first, as the engine's own source reads it, then amended.
#define DUK_COMPILING_DUKTAPE
#include <duk_config.h>

#undef DUK_USE_INTERRUPT_COUNTER
#define DUK_USE_INTERRUPT_COUNTER
#undef DUK_USE_EXEC_TIMEOUT_CHECK
extern "C++" bool GmdDuktapeExecTimeoutCheck(void* heapUserData);
// The engine asks every 256K instructions; a loop around a slow built-in (a join of a long
// array) would then run for minutes between two checks. The check is expanded inside the
// engine's interrupt handler, whose local `ctr` is the interval to the next interrupt, so it
// sets a shorter one there. A check costs one read of the steady clock, too little to measure
// beside 256 instructions. (Should a later engine rename that local, this fails to compile
// rather than silently stop stopping scripts.)
#define GMD_INTERRUPT_INTERVAL 256
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) ((ctr = GMD_INTERRUPT_INTERVAL), GmdDuktapeExecTimeoutCheck(udata))
#undef DUK_USE_CPP_EXCEPTIONS
#define DUK_USE_CPP_EXCEPTIONS

#include <duktape.c>

// Makes the current thread of the heap interrupt before its next instruction, so that a host
// abort takes effect at once instead of after the next full interrupt interval. The same
// bookkeeping the engine does when it forces an interrupt on return from a call.
void GmdDuktapeRequestInterrupt(duk_context* ctx)
{
    duk_hthread* thr = ctx;
    thr->interrupt_init -= thr->interrupt_counter;
    thr->interrupt_counter = 0;
}
