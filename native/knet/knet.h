/* knet: the host's transport to the game server, a C library of client handles over TCP.
 *
 * A client frames packets (a command id and untagged fields) onto one TCP connection, keeps it alive and
 * reads the peer's packets back. The wire format (framing, control frames, keep-alive, limits) is written
 * down in docs/formats.md, "Game-server transport (knet)".
 *
 * Every entry point is called from one thread and none blocks: connecting, sending and receiving are
 * non-blocking and advance in KNet_Process. Host texts are numeric IPv4 or IPv6 addresses (no name look-up).
 * The library installs no signal handler and never exits or aborts the process.
 *
 * A null handle answers as "no client": -1 from KNet_IsConnected, 0 or null from the readers, -1 from the
 * other calls that return a number, nothing done. Widths and counts out of range are refused as each entry
 * point says; no call reads or writes outside the buffers it is given.
 *
 * KNet_IsConnected: 1 connected, 0 idle or connecting, -1 the attempt failed, -2 an established connection
 * ended. -1 and -2 are final. While complete received packets are still waiting, the answer is 1 even after
 * the loss was seen, so a peer's last packets before it closed are all read.
 */
#ifndef KNET_KNET_H
#define KNET_KNET_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* KNetHandle; /* 0: no client */

/* Process-wide defaults, then the optional settings file named by the environment variable KNET_CONFIG
 * (section [knet]: connect_timeout_ms, ping_interval_ms, silence_timeout_ms, nodelay). Later calls do
 * nothing; every other entry point works without it, on the defaults. */
void KNet_Init(void);
/* The largest frame (command id plus fields) sent or accepted, process-wide: 16 to 16777216 (default
 * 524288). Returns the previous value, or -1 (nothing changed) for a value out of range. */
int32_t KNet_SetClientMaxPackSize(int32_t size);
/* A new client of the framing `version` (1 is the only one); 0 for another version. */
KNetHandle KNet_NewNetClient(int32_t version);
/* One last non-blocking flush, then the connection is closed and the client freed. */
void KNet_DestroyNetClient(KNetHandle h);
/* Starts connecting a fresh client: 0 when the attempt has started (its outcome comes through
 * KNet_IsConnected), -1 when refused: a client that was connected before (nothing changes), a host that is
 * not a numeric address or port 0 (the state becomes -1). */
int32_t KNet_ConnectTcp(KNetHandle h, const char* host, uint16_t port);
/* Advances the client: connection, sending, reading at most 1 MiB, keep-alive, time-outs. */
void KNet_Process(KNetHandle h);
int32_t KNet_IsConnected(KNetHandle h);

/* Building and sending one packet. Begin with cmd > 0 (another open packet is discarded); -1 for cmd <= 0
 * (the open packet stays). The writers return the bytes added, -1 outside a packet, for a width out of range
 * or when the packet would pass the size limit (the packet is then refused at the end):
 *   AddI: len 1..4 the low bytes of num, 5..8 num widened with its sign; little-endian.
 *   AddLong: len 1..8 the low bytes of num, little-endian.
 *   AddBinaryS: a field exactly len bytes wide, the first min(dataLen, len) bytes of data then zero bytes;
 *               len 0 adds nothing; null data or dataLen < 0 count as no data.
 * SendPacketEnd queues the packet: 0, or -1 (the packet discarded) without an open packet, before
 * KNet_ConnectTcp, after the connection failed or ended, over the size limit or with the send queue full. */
int32_t KNet_SendPacketBegin(KNetHandle h, int32_t cmd);
int32_t KNet_PacketAddI(KNetHandle h, int32_t num, int32_t len);
int32_t KNet_PacketAddLong(KNetHandle h, int64_t num, int32_t len);
int32_t KNet_PacketAddBinaryS(KNetHandle h, const uint8_t* data, int32_t dataLen, int32_t len);
int32_t KNet_SendPacketEnd(KNetHandle h);

/* Reading. RecvPacket makes the next received packet current and returns its command id (> 0), or 0 when
 * none is waiting. UnpackInt: len 1..3 unsigned, 4 signed, 5..8 consumed with the low 32 bits returned; 0
 * without moving for another width; 0 with the cursor at the end when fewer bytes remain. UnpackBinaryS: the
 * next min(len, remaining) bytes (len 0: all remaining bytes) and their count in *dataLen; null and 0 when
 * there are none or len < 0. The bytes stay valid until the next call on the handle. */
int32_t KNet_RecvPacket(KNetHandle h);
int32_t KNet_UnpackInt(KNetHandle h, int32_t len);
const uint8_t* KNet_UnpackBinaryS(KNetHandle h, int32_t len, int32_t* dataLen);

/* Raw bytes, unframed, into the same send queue as the packets (in call order): dataLen, or -1 for null data,
 * dataLen <= 0, and whenever KNet_SendPacketEnd would refuse. */
int32_t KNet_NakeSend(KNetHandle h, const uint8_t* data, int32_t dataLen);
/* Stores the session seed; framing version 1 does not use it. 0. */
int32_t KNet_SetSeed(KNetHandle h, uint32_t seed);

/* The rest is provided so that every by-name look-up succeeds. */
/* len 1..7 unsigned, 8 signed; 0 for another width; 0 with the cursor at the end when fewer bytes remain. */
int64_t KNet_UnpackLong(KNetHandle h, int32_t len);
/* Not supported: -1. */
int32_t KNet_ConnectUdp(KNetHandle h, const char* host, uint16_t port);
/* Ignored. */
void KNet_SetProxy(KNetHandle h, const char* addr, uint16_t port);
/* One non-blocking flush: the bytes still queued. */
int32_t KNet_SendAll(KNetHandle h);
/* One read pass: the packets waiting. */
int32_t KNet_RecvAll(KNetHandle h);
/* Sets TCP_NODELAY for this client (now or at its connection): 0. */
int32_t KNet_SetTcpNoDelay(KNetHandle h, int32_t nodelay);
/* The keep-alive interval of this client in milliseconds, 0 never: 0. */
int32_t KNet_SetPingInterval(KNetHandle h, uint32_t interval);
/* The last round trips in milliseconds, newest first, at most min(listSize, 10): the count filled. */
int32_t KNet_GetRttList(KNetHandle h, int32_t* list, int32_t listSize);
/* The fields of the current packet and their count; null and 0 without one. */
const uint8_t* KNet_GetPacketData(KNetHandle h, int32_t* dataLen);
/* Process-wide settings by key (KNetObject.TConfigType): 4 send queue bytes, 5 received queue bytes,
 * 12 connect time-out ms, 16 keep-alive interval ms, 17 silence time-out ms, 24 compression (0 only),
 * 25 encryption (0 only), 26 TCP_NODELAY; other keys are ignored. */
void KNet_SetConfig(int32_t type, uint32_t value);

typedef void (*FnLog)(const char* file, const char* text);
typedef void (*FnLogPrint)(const char* text);
typedef void (*FnAssert)(int32_t condition, const char* text);
/* Where the library writes its diagnostics; nothing is written while unset. */
void KNet_SetLogFunc(FnLog fn);
void KNet_SetLogPrintFunc(FnLogPrint fn);
void KNet_SetAssertFunc(FnAssert fn);

#ifdef __cplusplus
}
#endif

#endif
