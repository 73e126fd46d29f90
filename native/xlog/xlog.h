/* xlog: the host's file logger, a C library with four entry points.
 *
 * Entries are copied into memory by XLog_Write and written to disk in blocks by a thread of the library,
 * every `asyncInterval` seconds or sooner when much is buffered; XLog_appender_flush_sync writes everything
 * buffered before it returns. The file layout (names, segments, blocks, records, encryption) is written down
 * in docs/formats.md, "Log files". Every function may be called from any thread; null pointers are ignored.
 *
 * Levels: 0 all, 1 debug, 2 info, 3 warn, 4 error, 5 fatal, 6 none. An entry is written when its level is at
 * least the level set with XLog_SetLevel (0 until set); level 6 writes nothing.
 *
 * With encryption on, the library reads the log service's public key (64 hexadecimal digits, the raw X25519
 * key) from the file "xlog.pubkey" in the log folder; without a valid key it does not start. Only the service
 * holds the private key, so nothing on the device can read the files back.
 */
#ifndef XLOG_XLOG_H
#define XLOG_XLOG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Starts the logger: files "<nameprefix>-<YYYYMMDD>.xlog" (with multifilePerDay,
 * "<nameprefix>-<YYYYMMDD>-<n>.xlog", a new n for each start) directly in `dir`, which is created when
 * missing. Only the first successful call counts; later calls are ignored. */
void XLog_initialization_Async(const char* dir, const char* nameprefix, double asyncInterval, int32_t isCrypt,
                               int32_t simpleFormatter, int32_t multifilePerDay);
/* Appends one entry (UTF-8 text as given); returns without touching the disk. */
void XLog_Write(int32_t level, const char* content);
/* The lowest level written; kept when called before the logger starts. */
void XLog_SetLevel(int32_t level);
/* Writes everything buffered and syncs the file to disk before returning. */
void XLog_appender_flush_sync(void);

#ifdef __cplusplus
}
#endif

#endif
