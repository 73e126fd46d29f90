// The payment messages in protocol buffers, byte for byte against bytes worked out by hand: the schema's
// field numbers and types, what a field at its default leaves out, how the parser treats repeated, unknown,
// mistyped and broken input, and the comparison, merge and clear the transport relies on.
#include "payment/proto/PaymentmsgReflection.h"

#include <gtest/gtest.h>

#include <google/protobuf/util/message_differencer.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "testkit/payment/WireBytes.h"

namespace {

using google::protobuf::Message;
using google::protobuf::util::MessageDifferencer;
using paymenttest::WireBytes;

// Hexadecimal pieces and plain ASCII pieces, joined.
struct Piece {
    // Being implicit, it lets a string literal in a Wire list become hexadecimal bytes, next to
    // the pieces that Ascii makes.
    Piece(const char* hex) : bytes(WireBytes(hex)) {}  // NOLINT: the tables read better without a wrapper
    // Takes the characters as they are. Passed to the constructor, text such as "A1" would be read
    // as the one byte A1 instead of the bytes 41 31.
    static Piece Ascii(std::string_view s) {
        Piece p("");
        p.bytes.assign(s.begin(), s.end());
        return p;
    }
    engine::Bytes bytes;
};
std::string Wire(std::initializer_list<Piece> pieces) {
    std::string out;
    for (const Piece& p : pieces)
        out.append(p.bytes.begin(), p.bytes.end());
    return out;
}
const auto A = Piece::Ascii;

// T has to be named at the call, as it cannot be deduced from a lambda through std::function. The
// result is held as Message, so that one table can mix message types.
template <class T>
std::shared_ptr<Message> Make(std::function<void(T&)> fill) {
    auto m = std::make_shared<T>();
    fill(*m);
    return m;
}

struct Golden {
    const char* what;
    std::shared_ptr<Message> message;
    std::string bytes;
};

// Each field starts with a key, its number times 8 plus the wire type: 08 is field 1 as a varint,
// 32 is field 6 with a length in front. Fields come in ascending number, and one left at its
// default is absent, which is why the WeChat request goes from key 18 straight to key 32.
std::vector<Golden> GoldenVectors() {
    const std::string mch = "D6A5BB698D964332263B819D4C9E395A";
    return {
        {"WeChat order request", Make<Payment::C2S_GetOrderID>([](auto& m) {
             m.set_paytype(8), m.set_buytype(12), m.set_devicetype(3), m.set_tradetype("APP");
         }),
         Wire({"08 08 10 0C 18 03 32 03 41 50 50"})},
        {"Google order request", Make<Payment::C2S_GetOrderID>([](auto& m) {
             m.set_paytype(5), m.set_buytype(12), m.set_devicetype(3), m.set_price("30.00"),
                 m.set_currency("USD");
         }),
         Wire({"08 05 10 0C 18 03 22 05 33 30 2E 30 30 2A 03 55 53 44"})},
        {"receipt", Make<Payment::C2S_CommitPay>([](auto& m) {
             m.set_paytype(5), m.set_receipt("15E36283564DB0A3"), m.set_orderid("A1");
         }),
         Wire({"08 05 12 10", A("15E36283564DB0A3"), "1A 02 41 31"})},
        {"failure report", Make<Payment::C2S_CommitFailLog>([](auto& m) {
             // 4009 takes two varint bytes, the low seven bits first: 4009 = 31 * 128 + 41, so 41
             // with the continuation bit gives A9 and 31 gives 1F.
             m.set_paytype(5), m.set_orderid("A1"), m.set_ret(4009), m.set_msg("cancel");
         }),
         Wire({"08 05 12 02 41 31 18 A9 1F 22 06 63 61 6E 63 65 6C"})},
        {"prepaid-card payment", Make<Payment::C2S_CommitSZFPay>([](auto& m) { m.set_data("x"); }),
         Wire({"0A 01 78"})},
        {"acknowledgement",
         Make<Payment::S2C_CommitPay>([](auto& m) { m.set_paytype(5), m.set_orderid("A1"); }),
         Wire({"08 05 1A 02 41 31"})},
        {"declined receipt",
         Make<Payment::S2C_CommitPay>([](auto& m) { m.set_paytype(7), m.set_ret(1), m.set_orderid("A2"); }),
         Wire({"08 07 10 01 1A 02 41 32"})},
        {"refusal", Make<Payment::S2C_StopPay>([](auto& m) { m.set_paytype(5), m.set_ret(95); }),
         Wire({"08 05 10 5F"})},
        {"two-byte varint", Make<Payment::S2C_StopPay>([](auto& m) { m.set_paytype(300); }),
         Wire({"08 AC 02"})},
        {"largest uint32", Make<Payment::S2C_CommitSZFPay>([](auto& m) { m.set_ret(4294967295u); }),
         Wire({"08 FF FF FF FF 0F"})},
        {"WeChat order reply", Make<Payment::S2C_GetOrderID>([&mch](auto& m) {
             m.set_paytype(8), m.set_orderid("A1"), m.set_stamp("1700000000"), m.set_prepayid("wx201"),
                 m.set_sign("SIG"), m.set_noonce("N1"), m.set_mchid(mch), m.set_appid("wxapp");
         }),
         Wire({"08 08 12 02 41 31 2A 0A", A("1700000000"), "32 05", A("wx201"), "3A 03", A("SIG"), "42 02",
               A("N1"), "4A 20", A(mch), "52 05", A("wxapp")})},
        {"order reply with message and parameters",
         Make<Payment::S2C_GetOrderID>([](auto& m) { m.set_msg("m"), m.set_params("p"); }),
         Wire({"1A 01 6D 22 01 70"})},
        {"UTF-8 text", Make<Payment::C2S_CommitFailLog>([](auto& m) { m.set_msg("€"); }),
         Wire({"22 03 E2 82 AC"})},
    };
}

// Every message type, all fields at their defaults.
std::vector<std::shared_ptr<Message>> EveryType() {
    // A type added to the schema has to be added here by hand; the schema test below counts the
    // types of the file, not this list.
    return {std::make_shared<Payment::C2S_GetOrderID>(),    std::make_shared<Payment::S2C_GetOrderID>(),
            std::make_shared<Payment::C2S_CommitSZFPay>(),  std::make_shared<Payment::S2C_CommitSZFPay>(),
            std::make_shared<Payment::C2S_CommitPay>(),     std::make_shared<Payment::S2C_CommitPay>(),
            std::make_shared<Payment::C2S_CommitFailLog>(), std::make_shared<Payment::S2C_StopPay>()};
}

// Encoding and decoding are each checked against the same fixed bytes, not just against each
// other, so an error made alike in both directions still shows.
TEST(PaymentMessagesTest, EncodeAndDecodeTheWorkedExamplesByteForByte) {
    for (const Golden& g : GoldenVectors()) {
        EXPECT_EQ(g.message->SerializeAsString(), g.bytes) << g.what;
        EXPECT_EQ(g.message->ByteSizeLong(), g.bytes.size()) << g.what;
        std::unique_ptr<Message> decoded(g.message->New());
        ASSERT_TRUE(decoded->ParseFromString(g.bytes)) << g.what;
        EXPECT_TRUE(MessageDifferencer::Equals(*decoded, *g.message)) << g.what;
    }
    // In proto3 a field at its default is not written, so an empty message encodes to no bytes,
    // and no bytes are valid input.
    for (const auto& empty : EveryType()) {
        EXPECT_EQ(empty->SerializeAsString(), "") << empty->GetTypeName();
        std::unique_ptr<Message> decoded(empty->New());
        ASSERT_TRUE(decoded->ParseFromString("")) << empty->GetTypeName();
        EXPECT_TRUE(MessageDifferencer::Equals(*decoded, *empty)) << empty->GetTypeName();
    }
}

TEST(PaymentMessagesTest, DecodingSkipsWhatTheMessageDoesNotHaveAndRefusesBrokenInput) {
    using CommitPay = Payment::S2C_CommitPay;
    using StopPay = Payment::S2C_StopPay;
    struct Case {
        const char* what;
        std::shared_ptr<Message> expected;  // the fields as the parser leaves them
        std::string bytes;
        bool ok;
        // Off: only the failure is pinned. After a failure the runtime may leave anything in the message
        // (a cut string has been seen holding zero bytes it never read): callers drop such a message.
        bool fieldsPinned = true;
    };
    // In the accepted inputs, 0A is field 1 with a length where a varint belongs, 15 is field 2 as
    // fixed32, and 5A is field 11; these are set aside as unknown. 0B to 0C encloses a group,
    // after which 10 5F still sets ret to 95. 85 80 80 80 10 is 5 + 16 * 2^28 = 2^32 + 5, whose
    // low 32 bits are 5.
    const Case cases[] = {
        {"known number, other wire type", std::make_shared<CommitPay>(), Wire({"0A 01 41"}), true},
        {"fixed32 under a varint field's number", Make<StopPay>([](auto& m) { m.set_paytype(5); }),
         Wire({"08 05 15 01 00 00 00"}), true},
        {"unknown field 11",
         Make<Payment::S2C_GetOrderID>([](auto& m) { m.set_paytype(8), m.set_orderid("A1"); }),
         Wire({"08 08 12 02 41 31 5A 01 41"}), true},
        {"last occurrence wins", Make<CommitPay>([](auto& m) { m.set_paytype(7); }), Wire({"08 05 08 07"}),
         true},
        {"a group is skipped", Make<StopPay>([](auto& m) { m.set_ret(95); }), Wire({"0B 08 01 0C 10 5F"}),
         true},
        {"above 32 bits: the low 32 bits", Make<StopPay>([](auto& m) { m.set_paytype(5); }),
         Wire({"08 85 80 80 80 10"}), true},
        {"truncated varint", std::make_shared<CommitPay>(), Wire({"08 80"}), false},
        {"tag without value", Make<CommitPay>([](auto& m) { m.set_paytype(5); }), Wire({"08 05 10"}), false},
        {"length beyond the end", std::make_shared<Payment::S2C_GetOrderID>(), Wire({"12 05 41"}), false,
         false},
        {"wire type 7", std::make_shared<CommitPay>(), Wire({"0F"}), false},
        {"wire type 6", std::make_shared<CommitPay>(), Wire({"0E 00"}), false},
        {"varint of 11 bytes", std::make_shared<CommitPay>(), Wire({"08 FF FF FF FF FF FF FF FF FF FF 01"}),
         false},
        {"string not UTF-8", std::make_shared<CommitPay>(), Wire({"1A 01 FF"}), false, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Message> decoded(c.expected->New());
        // The refused inputs break the encoding itself: a varint or length that runs past the end,
        // the undefined wire types 6 and 7, a varint beyond the ten bytes that 64 bits need, and a
        // proto3 string that is not UTF-8. Fields read before the break can remain, as paytype 5
        // does for "08 05 10".
        EXPECT_EQ(decoded->ParseFromString(c.bytes), c.ok) << c.what;
        if (!c.fieldsPinned) continue;
        // Equals also compares unknown fields, so without this the skipped ones would count as a
        // difference.
        decoded->DiscardUnknownFields();  // the runtime keeps them aside; no field of the message sees them
        EXPECT_TRUE(MessageDifferencer::Equals(*decoded, *c.expected))
            << c.what << ": " << decoded->ShortDebugString();
    }
}

// Every prefix of every worked example either fails to decode or gives the fields written before the cut.
TEST(PaymentMessagesTest, EveryTruncationFailsOrKeepsOnlyWholeFields) {
    for (const Golden& g : GoldenVectors()) {
        const auto* desc = g.message->GetDescriptor();
        const auto* refl = g.message->GetReflection();
        for (size_t cut = 0; cut < g.bytes.size(); ++cut) {
            std::unique_ptr<Message> part(g.message->New());
            // For the refusal 08 05 10 5F, a cut at 2 decodes to paytype 5, while cuts at 1 and 3
            // fall inside a field and fail.
            if (!part->ParseFromString(g.bytes.substr(0, cut))) continue;
            // Encoding the part again must give the prefix itself, so nothing was invented and
            // nothing read was dropped.
            EXPECT_EQ(part->SerializeAsString(), g.bytes.substr(0, cut)) << g.what << " cut at " << cut;
            for (int i = 0; i < desc->field_count(); ++i) {
                const auto* f = desc->field(i);
                if (!refl->HasField(*part, f)) continue;
                EXPECT_TRUE(refl->HasField(*g.message, f)) << g.what << " cut at " << cut;
                // The other branch takes the field for a uint32. A field of a further type would
                // need a branch of its own, because reflection getters stop the program on a type
                // mismatch.
                if (f->type() == f->TYPE_STRING)
                    EXPECT_EQ(refl->GetString(*part, f), refl->GetString(*g.message, f))
                        << g.what << " cut at " << cut;
                else
                    EXPECT_EQ(refl->GetUInt32(*part, f), refl->GetUInt32(*g.message, f))
                        << g.what << " cut at " << cut;
            }
        }
    }
}

TEST(PaymentMessagesTest, ComparisonMergeAndClear) {
    Payment::C2S_CommitPay a, b;
    a.set_paytype(5), a.set_receipt("R1");
    b.set_paytype(5), b.set_receipt("R1");
    EXPECT_TRUE(MessageDifferencer::Equals(a, b));
    b.set_receipt("R2");
    EXPECT_FALSE(MessageDifferencer::Equals(a, b));

    // A merge copies the other's fields that are not at their default.
    Payment::C2S_CommitPay other;
    other.set_orderid("A1");
    // The paytype in other is 0, its default, so the 5 in a survives. For the same reason a merge
    // cannot set a field back to zero or empty.
    a.MergeFrom(other);
    EXPECT_EQ(a.paytype(), 5u);
    EXPECT_EQ(a.receipt(), "R1");
    EXPECT_EQ(a.orderid(), "A1");

    // Decoding into a used message merges; cleared first, it is a new message again.
    Payment::S2C_CommitPay reused;
    // ParseFromString clears the message first, MergeFromString does not: 10 01 adds ret 1 and
    // leaves the order id from the first bytes.
    ASSERT_TRUE(reused.ParseFromString(Wire({"08 05 1A 02 41 31"})));
    ASSERT_TRUE(reused.MergeFromString(Wire({"10 01"})));
    EXPECT_EQ(reused.orderid(), "A1") << "a merge keeps the earlier message's fields";
    reused.Clear();
    EXPECT_TRUE(MessageDifferencer::Equals(reused, Payment::S2C_CommitPay()));
    EXPECT_EQ(reused.SerializeAsString(), "");
}

// Message names, package and declaration order do not appear in the encoded bytes, so the byte
// tests above cannot notice a change to them; this one does.
TEST(PaymentMessagesTest, TheSchemaFileAsThePeersKnowIt) {
    const auto* file = Payment::PaymentmsgReflection::Descriptor();
    EXPECT_EQ(file->name(), "paymentmsg.proto");
    EXPECT_EQ(file->package(), "payment");
    EXPECT_EQ(file->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO3);
    EXPECT_EQ(file->dependency_count(), 0);
    const std::vector<std::string> order = {"C2S_GetOrderID",    "S2C_GetOrderID", "C2S_CommitSZFPay",
                                            "S2C_CommitSZFPay",  "C2S_CommitPay",  "S2C_CommitPay",
                                            "C2S_CommitFailLog", "S2C_StopPay"};
    // An assertion, since the loop indexes message_type by position and must not run past the end.
    ASSERT_EQ(file->message_type_count(), static_cast<int>(order.size()));
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(file->message_type(static_cast<int>(i))->name(), order[i]);
}

}  // namespace
