/* kgw: the host's access-gateway library, a C library that asks the gateway's token service for an access
 * token and the list of game servers, measures which server answers fastest, and reports how a connection
 * went.
 *
 * The entry points are called from the host's main thread and never block: they read their arguments and
 * the settings file, queue a job and return. One worker thread, started by the first accepted job, does the
 * network work and answers through the caller's callback, on that thread, never while the library holds its
 * own lock. The settings file, the token service's exchange and the speed-test answer are written down in
 * docs/formats.md, "Access gateway library (kgw)".
 *
 * AccessRequest and AccessDelay answer 1 for an accepted job (exactly one callback follows) and 0 or less
 * for a refusal (no callback). At most 16 jobs wait at once; a 17th is refused with -3. No callback is made
 * after AccessDestroy returns, nor while the process exits.
 */
#ifndef KGW_KGW_H
#define KGW_KGW_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* type 2: the token service answered 200 with a JSON object; result is its "result" member as a decimal
 * integer (0 when absent, -3 when not decimal) and data the body unchanged. type 3: no answer; result is the
 * HTTP status, -1 for a transport failure or time-out, -2 for a 200 body that is not a JSON object; data "".
 */
typedef void (*AccessRequestCallback)(int32_t type, int32_t result, const char* data, intptr_t userData);
/* The speed test's answer: a JSON object naming the fastest server, or "{}" when none answered. */
typedef void (*AccessDelayCallback)(const char* info, intptr_t userData);
/* Declared for the host's binding; no entry point takes it. */
typedef void (*SwitchDataChannelCallbackFunc)(const char* ip, uint16_t udpPort, uint16_t tcpPort,
                                              uint16_t minAvgDelay, uint16_t myAvgDelay, intptr_t userData);

/* A token request. jsonParam is a JSON object whose text member "conf" names the settings file. 0: not such
 * an object (or a null callback); -1: the settings file is missing or unreadable; -2: it names no http(s)
 * token address; -3: the queue is full; 1: queued. The parameter text is POSTed unchanged. */
int32_t AccessRequest(const char* jsonParam, AccessRequestCallback cb, intptr_t userData);
/* A speed test of the servers of the last token answer whose result was 0, `times` rounds each (at most
 * 100). 0: the parameter is not a JSON object, its "bsid" or "port" is not an int32, times <= 0 or a null
 * callback; -1: no such answer kept; -3: the queue is full; 1: queued. */
int32_t AccessDelay(const char* jsonParam, int32_t times, AccessDelayCallback cb, intptr_t userData);
/* Queues `data` (a NUL-terminated text; `len` is not used) as a POST to the result address of the settings
 * of the last accepted AccessRequest. -1: null data; 0: type is not 1 or there is no result address; -3: the
 * queue is full; 1: queued. The outcome goes only to the library's log. */
int32_t HttpSend(const char* data, int32_t len, int32_t type);
/* The library's log: "<dir>/kgw.log", appended. level 0 nothing (the default), 1 errors, 2 and above also
 * progress lines. Tokens and answer bodies are never written. */
void SetLogInfo(const char* dir, int32_t level);
/* Cancels the waiting jobs, aborts the running one and joins the worker, making no callback. 1 when a job was
 * waiting or running, else 0. A later accepted job starts a new worker. */
int32_t AccessDestroy(void);
/* The static text "kgw 1.0". */
const char* GetKGWVersion(void);

#ifdef __cplusplus
}
#endif

#endif /* KGW_KGW_H */
