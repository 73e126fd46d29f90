#pragma once
// KVPublic::Purchasing::Public::TKNetInterface: the message channel the protocol-buffer payment transport
// (TKNetWrapper) sends through: each message goes under a 16-bit message id (Payment::MSG). The channel hands
// every message it receives to the transport's OnMessage with its id and bytes. The program has no channel of
// its own; the tests' one is testkit::ProtoPaymentServer. Main thread only.
#include <cstdint>

#include <google/protobuf/message.h>

namespace KVPublic::Purchasing::Public {

class TKNetInterface {
public:
    virtual ~TKNetInterface() = default;
    // Sends `message` under `id`; `reclaim` says the sender has no further use for a message of its kind once
    // it is written (the channel copies whatever it keeps). False when nothing went out (no connection behind
    // the channel).
    virtual bool SendMsg(uint16_t id, const google::protobuf::Message& message, bool reclaim) = 0;

    // A new message of type T, every field at its default. Always a fresh one: decoding merges into the
    // message it is given, so a message handed out again would carry the fields of the one before.
    template <class T>
    static T CreateMsg() {
        return T();
    }
};

}  // namespace KVPublic::Purchasing::Public
