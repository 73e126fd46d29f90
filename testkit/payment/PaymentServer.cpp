/*
 * Plays the payment side of a game server for tests: it issues orders, credits receipts and
 * acknowledges them, with scripted faults along the way. Packets arrive through the two handlers
 * set by Install, run one at a time under the Impl mutex and are parsed with Cursor; a receipt
 * comes in chunks that OnChunk joins before OnTransfer judges it. Orders, credits and counters
 * live in memory and as JSON lines in an append-only ledger, from which Load rebuilds them at
 * Install and Restart. CheckInvariants later judges a run by the lines of that ledger and their
 * order.
 */
#include "testkit/payment/PaymentServer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "engine/text/Json.h"
#include "engine/text/Text.h"
#include "framework/sdk/cryptography/Des.h"

namespace testkit {

namespace {

using Des = KVPublic::Cryptography::Des;

// A price as the long-numbered stores send it: one or more digits, ".", exactly two digits.
bool IsTwoDecimalPrice(std::string_view text) {
    // The length test fixes the first dot at the third character from the end: "12.99" has its dot
    // at 2 and 5 - 2 is 3, while ".99" fails for want of a leading digit. A second dot, as in
    // "1..9", is caught by the digit loop.
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos || dot == 0 || text.size() - dot != 3) return false;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t i = 0; i < text.size(); ++i)
        if (i != dot && !digit(text[i])) return false;
    return true;
}

constexpr uint8_t kPurchasing = 13;
constexpr uint8_t kSplit = 5;
constexpr uint8_t kInnerCmd = 0xD1;  // the command the joined chunks belong to (209)
// The largest request 3 its length fields allow: 5 bytes of sub-command, index, store and two-byte
// receipt length, 65535 of receipt, 1 of order id length and 255 of order id, 65796 in all.
constexpr size_t kMaxTransfer = 5 + 65535 + 1 + 255;
constexpr int64_t kFirstLongNumber = 20190101000123;
constexpr const char* kOtherKey = "0badc0de";

// Wire bytes as ledger text: bytes outside ASCII as "?" (a JSON text must be UTF-8).
std::string Ascii(std::string s) {
    for (char& ch : s)
        if (static_cast<unsigned char>(ch) >= 0x80) ch = '?';
    return s;
}

// Stores whose order number is plain digits and travels encrypted; the others get "A" and a
// counter, sent as it stands.
bool LongNumbered(int32_t store) {
    return store == 1 || store == 5;
}

constexpr int32_t kWxPay = 8;

// The WeChat prepay id the server hands out with an order.
std::string PrepayId(std::string_view number) {
    return "wx" + std::string(number);
}

// A cursor over untagged fields that says when it ran past the end (the knet reader reads a width of 0 as
// "the rest", which these parses never mean).
struct Cursor {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // Stays set once raised, so a parser may read its fields first and test it once at the end.
    bool cut = false;

    // Reads a little-endian number: bytes 34 12 at width 2 give 0x1234. A short read returns 0 and
    // jumps to the end, so a length taken from it makes the following Text return an empty string.
    uint32_t Int(int width) {
        if (size - at < static_cast<size_t>(width)) {
            cut = true;
            at = size;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < width; ++i)
            v |= static_cast<uint32_t>(data[at + static_cast<size_t>(i)]) << (8 * i);
        at += static_cast<size_t>(width);
        return v;
    }
    std::string Text(size_t n) {
        if (size - at < n) {
            cut = true;
            n = size - at;
        }
        std::string s(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return s;
    }
    size_t Left() const { return size - at; }
};

// number names the order in the ledger and in lookups; wire is the form sent to the client,
// encrypted for long-numbered stores and equal to number for the others. auth is filled for store
// 7 only.
struct Order {
    std::string number;
    int32_t store = 0;
    int32_t product = 0;
    std::string wire;
    std::string auth;
};

struct Assembly {
    bool collecting = false;
    engine::Bytes data;
    int chunks = 0;  // chunks received in this transfer
};

// left counts the uses still to come; value matters only to faults that need one, such as a
// refusal code or a delay in milliseconds.
struct Scripted {
    PaymentServer::Fault fault;
    int32_t value;
    int left;
};

}  // namespace

// The state behind PaymentServer, guarded by mutex. Apart from Handle the methods here take no
// lock and expect the caller to hold it. settings.check and settings.onStep therefore run under
// the lock, and since the mutex is not recursive they must not call a PaymentServer method that
// takes it.
struct PaymentServer::Impl {
    mutable std::mutex mutex;
    Settings settings;
    GameServer* server = nullptr;

    // What the ledger holds (read back by a restart).
    std::vector<Order> orders;
    std::map<std::string, Credit, std::less<>> credits;
    std::vector<Credit> creditLog;
    int64_t nextLong = kFirstLongNumber;
    int64_t nextShort = 1;
    size_t duplicates = 0, conflicts = 0, rejections = 0, malformed = 0, acks = 0;
    bool tornTail = false;

    // Lost by a restart.
    std::map<uint64_t, Assembly> assemblies;
    std::vector<Scripted> faults;
    std::vector<std::string> unwritten;  // ledger lines of the wrong mode, written at the next message
    // Kept joinable until the destructor joins them; a restart leaves them, and errors too, in
    // place.
    std::vector<std::thread> delayed;
    std::vector<std::string> errors;

    // ---- ledger
    void Append(const engine::Json& line) {
        std::string text = engine::json::Dump(line) + "\n";
        // A kill may have left half a line at the end of the file. The leading newline closes it,
        // so that the new record does not fuse with that piece and get lost with it.
        if (tornTail) {
            text.insert(0, "\n");
            tornTail = false;
        }
        const int fd = ::open(settings.ledgerPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) throw std::runtime_error("the payment ledger cannot be opened: " + settings.ledgerPath);
        for (size_t at = 0; at < text.size();) {
            const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        ::fdatasync(fd);
        ::close(fd);
    }
    // Handle calls this before each message, so a credit held back by AckBeforeDurable lands in
    // the ledger after its ack line. A restart that comes first discards it.
    void WriteUnwritten() {
        for (auto& line : unwritten)
            Append(engine::json::Parse(line));
        unwritten.clear();
    }

    static std::vector<engine::Json> ReadLedger(const std::string& path, bool* torn) {
        std::vector<engine::Json> lines;
        std::ifstream in(path, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Torn means that the last byte is not a newline. A whole JSON object that lacks only its
        // newline still parses below and counts; an empty or absent file yields no lines and is
        // not torn.
        if (torn) *torn = !all.empty() && all.back() != '\n';
        std::istringstream s(all);
        for (std::string line; std::getline(s, line);) {
            auto j = engine::json::TryParse(line);
            if (j && j->is_object()) lines.push_back(std::move(*j));  // a line a kill cut short is left out
        }
        return lines;
    }

    void Load() {
        orders.clear();
        credits.clear();
        creditLog.clear();
        nextLong = kFirstLongNumber;
        nextShort = 1;
        duplicates = conflicts = rejections = malformed = acks = 0;
        for (const auto& j : ReadLedger(settings.ledgerPath, &tornTail)) {
            try {
                LoadLine(j);
            } catch (const std::exception&) {
                // A line whose members are of another kind is not one this server wrote: left out.
            }
        }
    }

    void LoadLine(const engine::Json& j) {
        const std::string ev = j.value("ev", "");
        if (ev == "order") {
            Order o{j.value("no", ""), j.value("store", 0), j.value("product", 0), j.value("wire", ""),
                    j.value("auth", "")};
            // Numbering goes on above the highest number seen: with A1 and A2 in the ledger
            // nextShort becomes 3. An empty number makes substr or stoll throw, and Load then
            // skips the line before it reaches orders.
            if (LongNumbered(o.store))
                nextLong = std::max<int64_t>(nextLong, std::stoll(o.number) + 1);
            else
                nextShort = std::max<int64_t>(nextShort, std::stoll(o.number.substr(1)) + 1);
            orders.push_back(std::move(o));
        } else if (ev == "credit") {
            Credit c{j.value("no", ""), j.value("store", 0), j.value("product", 0), j.value("token", "")};
            creditLog.push_back(c);
            credits.emplace(c.number, c);
        } else if (ev == "duplicate") {
            ++duplicates;
        } else if (ev == "conflict") {
            ++conflicts;
        } else if (ev == "rejected") {
            ++rejections;
        } else if (ev == "malformed") {
            ++malformed;
        } else if (ev == "ack") {
            ++acks;
        }
    }

    // ---- faults
    std::optional<int32_t> Take(Fault f) {
        // Uses up one shot of the first matching entry, so entries for the same fault are spent in
        // the order injected. The value is copied out before erase ends the entry; callers test
        // the optional itself, so a value of 0 is still a hit.
        for (auto it = faults.begin(); it != faults.end(); ++it)
            if (it->fault == f) {
                const int32_t v = it->value;
                if (--it->left <= 0) faults.erase(it);
                return v;
            }
        return std::nullopt;
    }
    std::optional<int32_t> Peek(Fault f) const {
        for (const auto& s : faults)
            if (s.fault == f) return s.value;
        return std::nullopt;
    }

    const Order* FindOrder(std::string_view number) const {
        for (const auto& o : orders)
            if (o.number == number) return &o;
        return nullptr;
    }
    const Product* FindProduct(int32_t id) const {
        for (const auto& p : settings.catalogue)
            if (p.id == id) return &p;
        return nullptr;
    }

    void Malformed(std::string reason) {
        ++malformed;
        Append({{"ev", "malformed"}, {"reason", std::move(reason)}});
    }

    // Sends now, or after `delay` ms from a thread of its own (to every connection, which is the one).
    void SendLater(GameServer::Connection& c, const engine::Bytes& frame, std::optional<int32_t> delay) {
        if (!delay) {
            c.Send(frame);
            return;
        }
        // The thread captures the game server and a copy of the frame, not Impl, so it needs no
        // lock; sleeping there instead of in the handler leaves the mutex free meanwhile. A delay
        // of 0 still goes by a thread.
        GameServer* s = server;
        delayed.emplace_back([s, frame, ms = *delay] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            s->SendToAll(frame);
        });
    }

    // ---- request 6
    void OnOrderRequest(GameServer::Connection& c, Cursor& in) {
        const auto store = static_cast<int32_t>(in.Int(1));
        const auto product = static_cast<int32_t>(in.Int(2));
        const auto device = static_cast<int32_t>(in.Int(1));
        const std::string price = in.Text(in.Int(1));
        const std::string currency = in.Text(in.Int(1));
        const std::string wxtype = in.Text(in.Int(1));

        // The first failed test names the reason. cut comes first because the fields after a cut
        // mean nothing, and the product is looked up before the price is compared, which needs p.
        std::string bad;
        const Product* p = FindProduct(product);
        if (in.cut)
            bad = "request 6 cut short";
        else if (in.Left() != 0)
            bad = "bytes after request 6";
        else if (device < 0 || device > 3)
            bad = "device type " + std::to_string(device);
        else if (!p)
            bad = "unknown product " + std::to_string(product);
        else if (LongNumbered(store) && (!IsTwoDecimalPrice(price) || price != p->price || currency.empty() ||
                                         currency != p->currency))
            bad = "price or currency \"" + Ascii(price) + "\" \"" + Ascii(currency) + "\"";
        else if (!LongNumbered(store) && (!price.empty() || !currency.empty()))
            bad = "a price for store " + std::to_string(store);
        else if ((store == 8) != (wxtype == "APP") || (store != 8 && !wxtype.empty()))
            bad = "wxtype \"" + Ascii(wxtype) + "\"";

        if (!bad.empty()) {
            // strict decides only whether the reason reaches the ledger, where CheckInvariants
            // finds it; the client is refused either way.
            if (settings.strict) Append({{"ev", "violation"}, {"reason", bad}});
            Refuse(c, store, settings.refusalCode);
            return;
        }
        // Scripted faults are taken after validation, so a bad request does not use one up. Refuse
        // and UnknownIndex end the request without issuing an order, while ExtraReplies sends
        // replies 3, 4 and 6 ahead of the true reply 10.
        if (auto code = Take(Fault::Refuse)) {
            Refuse(c, store, *code);
            return;
        }
        if (Take(Fault::UnknownIndex)) {
            c.Send(PublicFrame(kPurchasing, Fields().I(7, 1).I(7, 1).I(1, 1)));
            return;
        }
        if (Take(Fault::ExtraReplies)) {
            c.Send(PublicFrame(kPurchasing, Fields().I(3, 1).I(0, 2)));
            c.Send(PublicFrame(kPurchasing, Fields().I(4, 1).I(store, 1).I(0, 1).S("X", 1)));
            c.Send(PublicFrame(kPurchasing, Fields().I(6, 1).I(store, 1).I(0, 1)));
        }
        const Order& o = Issue(store, product, device, price, currency);
        SendOrder(c, o);
    }

    void Refuse(GameServer::Connection& c, int32_t store, int32_t code) {
        Append({{"ev", "refusal"}, {"store", store}, {"code", code}});
        c.Send(PublicFrame(kPurchasing, Fields().I(2, 1).I(store, 1).I(code, 1)));
    }

    // Gives out the next number, writes the ledger line, then keeps the order; if the ledger
    // cannot be opened, Append throws and the order is not kept, though its number is spent. The
    // reference points into the vector orders and holds only until the next Issue or Load, so use
    // it under the same lock.
    const Order& Issue(int32_t store, int32_t product, int32_t device, const std::string& price,
                       const std::string& currency) {
        Order o;
        o.store = store;
        o.product = product;
        if (LongNumbered(store)) {
            o.number = std::to_string(nextLong++);
            // Encrypted with decKey, while NumberOf opens what the client sends back with encKey:
            // each direction has its own setting.
            o.wire = Des::Encrypt(o.number, settings.decKey);
        } else {
            const int64_t n = nextShort++;
            o.number = "A" + std::to_string(n);
            o.wire = o.number;
            // n is the counter shared by the short-numbered stores, so the bare "XYZ" goes out
            // only if store 7 gets the very first one; as order A3 it gets "XYZ3".
            if (store == 7) o.auth = n == 1 ? "XYZ" : "XYZ" + std::to_string(n);
        }
        engine::Json line{{"ev", "order"},    {"no", o.number}, {"store", store},       {"product", product},
                          {"device", device}, {"price", price}, {"currency", currency}, {"wire", o.wire}};
        if (!o.auth.empty()) line["auth"] = o.auth;
        Append(line);  // on disk before reply 10
        orders.push_back(std::move(o));
        return orders.back();
    }

    void SendOrder(GameServer::Connection& c, const Order& o) {
        std::string wire = o.wire;
        // These three change the reply only; the ledger and orders keep the true wire. If several
        // are scripted, each is spent and the last one wins.
        if (Take(Fault::OrderIdNotHex)) wire = "NOT-HEX!";
        if (Take(Fault::OrderIdEmpty)) wire.clear();
        if (Take(Fault::OrderIdOtherKey)) wire = Des::Encrypt(o.number, kOtherKey);
        std::string stamp, prepay, sign, nonce, partner, appId;
        if (o.store == kWxPay) {
            stamp = "1546300800";
            prepay = PrepayId(o.number);
            sign = "S" + o.number;
            nonce = "N" + o.number;
            partner = Take(Fault::EmptyWxPartner) ? "" : Des::Encrypt(settings.wxPartner, settings.decKey);
            appId = settings.wxAppId;
        }
        Fields f;
        f.I(10, 1).I(o.store, 1).SL(wire, 1).SL("", 2).SL("", 2).SL(stamp).SL(prepay).SL(sign).SL(nonce);
        f.SL(partner).SL(appId).SL(o.auth);
        engine::Bytes frame = PublicFrame(kPurchasing, f);
        // The order decides what is spent: a dropped reply returns before DelayOrderReply and
        // DuplicateOrderReply are taken, so those wait for a later order. The delay is taken once
        // and shared by both copies.
        if (auto n = Take(Fault::TruncateOrderReply)) frame = Cut(frame, *n);
        if (Take(Fault::DropOrderReply)) return;
        const auto delay = Take(Fault::DelayOrderReply);
        SendLater(c, frame, delay);
        if (Take(Fault::DuplicateOrderReply)) SendLater(c, frame, delay);
    }

    // The frame with `n` bytes after the command id.
    static engine::Bytes Cut(const engine::Bytes& frame, int32_t n) {
        // The first 8 bytes of a frame end with the command id. n is held between 0 and the bytes
        // that follow, so a negative n leaves no fields and a large one leaves them whole; Frame
        // then builds a new frame around them.
        const auto fields = std::min<size_t>(static_cast<size_t>(std::max(n, 0)), frame.size() - 8);
        return Frame(209, engine::ByteView(frame.data() + 8, fields));
    }

    // ---- request 3, by split transfer
    void OnChunk(GameServer::Connection& c, Cursor& in) {
        // A state machine per connection: flag 0 opens with the inner command and a chunk, 1 adds
        // a chunk, 2 ends. Being a std::map, assemblies keeps this reference valid while other
        // connections are added.
        Assembly& a = assemblies[c.Id()];
        const uint32_t flag = in.Int(1);
        if (in.cut) return Malformed("a split packet without its flag");
        if (flag == 0) {
            // A second opening is reported but still honoured: the half-built transfer is dropped
            // and collecting starts afresh at chunk index 0.
            if (a.collecting) Malformed("flag 0 while collecting");
            a = Assembly{};
            const uint32_t inner = in.Int(1);
            const uint32_t n = in.Int(1);
            if (in.cut || inner != kInnerCmd || n != in.Left())
                return Malformed(inner != kInnerCmd ? "inner command " + std::to_string(inner)
                                                    : "chunk length beside the bytes present");
            a.collecting = true;
            const std::string bytes = in.Text(n);
            a.data.assign(bytes.begin(), bytes.end());
        } else if (flag == 1) {
            if (!a.collecting) return Malformed("flag 1 while idle");
            const uint32_t n = in.Int(1);
            if (in.cut || n != in.Left()) {
                a = Assembly{};
                return Malformed("chunk length beside the bytes present");
            }
            // n is at most 255, since its length is one byte, so a transfer of the full 65796
            // bytes takes at least 259 chunks. The opening chunk cannot pass the limit by itself.
            if (a.data.size() + n > kMaxTransfer) {
                a = Assembly{};
                return Malformed("a transfer above " + std::to_string(kMaxTransfer) + " bytes");
            }
            const std::string bytes = in.Text(n);
            a.data.insert(a.data.end(), bytes.begin(), bytes.end());
        } else if (flag == 2) {
            if (!a.collecting) return Malformed("flag 2 while idle");
            // The data is moved out and the slot reset before judging, so the connection is idle
            // again whatever OnTransfer finds.
            engine::Bytes inner = std::move(a.data);
            a = Assembly{};
            OnTransfer(c, inner);
            return;
        } else {
            a = Assembly{};
            return Malformed("flag " + std::to_string(flag));
        }
        // The opening chunk has index 0, so CloseAfterChunk with value 2 closes after the third.
        // Broken packets and flag 2 return earlier and are not counted.
        const int chunk = a.chunks++;
        if (auto k = Peek(Fault::CloseAfterChunk); k && *k == chunk) {
            Take(Fault::CloseAfterChunk);
            c.Close();
        }
    }

    void OnTransfer(GameServer::Connection& c, const engine::Bytes& inner) {
        Cursor in{inner.data(), inner.size()};
        const uint32_t sub = in.Int(1);
        const uint32_t index = in.Int(1);
        const auto store = static_cast<int32_t>(in.Int(1));
        const std::string receipt = in.Text(in.Int(2));
        const std::string orderIdSent = in.Text(in.Int(1));
        if (in.cut || sub != kPurchasing || index != 3) return Malformed("a transfer that is no request 3");
        if (in.Left() != 0) return Malformed("bytes after request 3");
        Append({{"ev", "transfer"},
                {"store", store},
                {"orderIdSent", Ascii(orderIdSent)},
                {"receiptLen", receipt.size()},
                {"ok", true}});

        Receipt r;
        r.store = store;
        r.orderIdSent = orderIdSent;
        // Holds the first reason for rejection; the later steps run only while it is empty.
        std::string why;
        try {
            const auto unescaped = engine::text::PercentDecode(receipt, true);
            if (!unescaped) throw std::runtime_error("");
            r.text = Des::Decrypt(*unescaped, settings.encKey);
        } catch (const std::exception&) {
            why = "the receipt does not decrypt";
        }
        if (why.empty() && store == kWxPay) why = "a WeChat order is credited by its paid notice only";
        if (why.empty()) {
            // An id that does not decrypt comes back empty and so finds no order. The store must
            // match too: an order issued for store 7 is not credited by a receipt sent for
            // another.
            r.number = NumberOf(store, orderIdSent);
            const Order* o = FindOrder(r.number);
            if (!o || o->store != store) {
                why = "no such order";
            } else {
                r.product = o->product;
                r.authCode = o->auth;
                if (const Product* p = FindProduct(o->product)) r.sku = p->sku;
            }
        }
        std::optional<std::string> token;
        if (why.empty()) {
            token = settings.check ? settings.check(r) : DefaultCheck(r, settings.encKey);
            if (!token) why = "the store never issued this receipt";
        }
        if (!why.empty()) {
            ++rejections;
            Append({{"ev", "rejected"}, {"store", store}, {"reason", why}});
            // A rejectCode of 0 or less means that the client gets no answer.
            if (settings.rejectCode > 0)
                c.Send(PublicFrame(kPurchasing, Fields()
                                                    .I(4, 1)
                                                    .I(store, 1)
                                                    .I(settings.rejectCode, 1)
                                                    .Raw(engine::AsBytes(orderIdSent))));
            return;
        }

        // An order is credited at most once. The same token again may come from a client that
        // missed the ack, so it is acknowledged again without a new credit; another token is a
        // conflict and gets no answer.
        if (auto it = credits.find(r.number); it != credits.end()) {
            if (it->second.token != *token) {
                ++conflicts;
                Append({{"ev", "conflict"}, {"no", r.number}, {"token", Ascii(*token)}});
                return;
            }
            ++duplicates;
            Append({{"ev", "duplicate"}, {"no", r.number}});
            Ack(c, store, orderIdSent, r.number);
            return;
        }

        const Credit credit{r.number, store, r.product, *token};
        credits.emplace(r.number, credit);
        creditLog.push_back(credit);
        const engine::Json line{{"ev", "credit"},
                                {"no", r.number},
                                {"store", store},
                                {"product", r.product},
                                {"token", Ascii(*token)}};
        // This fault reverses the order: the ack line goes to the ledger first and the credit line
        // waits in unwritten, which CheckInvariants then reports.
        if (Take(Fault::AckBeforeDurable)) {
            Ack(c, store, orderIdSent, r.number);
            unwritten.push_back(engine::json::Dump(line));
            return;
        }
        Append(line);  // durable before reply 5
        if (settings.onStep) settings.onStep("server.credited");
        // The credit is on disk but the client hears nothing, so if it sends the receipt again it
        // meets the duplicate branch above.
        if (Take(Fault::CloseAfterCredit)) {
            c.Close();
            return;
        }
        Ack(c, store, orderIdSent, r.number);
        if (Take(Fault::CloseAfterAck)) c.Close();
    }

    // orderId is taken by value because faults rewrite it; number stays the true order number and
    // goes to the ledger beside the id sent. A dropped ack leaves no ledger line and is not
    // counted, while a delayed one is counted when scheduled.
    void Ack(GameServer::Connection& c, int32_t store, std::string orderId, const std::string& number) {
        if (Take(Fault::DropAck)) return;
        if (Take(Fault::AckUnknownOrder)) orderId = "FFFFFFFFFFFFFFFF";
        if (auto other = Take(Fault::AckOtherStore)) store = *other;
        if (Take(Fault::AckTrailingNul)) orderId.push_back('\0');
        engine::Bytes frame =
            PublicFrame(kPurchasing, Fields().I(5, 1).I(store, 1).Raw(engine::AsBytes(orderId)));
        if (auto n = Take(Fault::TruncateAck)) frame = Cut(frame, *n);
        const auto delay = Take(Fault::DelayAck);
        SendLater(c, frame, delay);
        if (Take(Fault::DuplicateAck)) SendLater(c, frame, delay);
        ++acks;
        Append({{"ev", "ack"}, {"store", store}, {"orderIdSent", Ascii(orderId)}, {"no", number}});
        if (settings.onStep) settings.onStep("server.ack.sent");
    }

    // The WeChat way to a credit, with the transaction as token and the same duplicate and
    // conflict rules as OnTransfer. No connection is at hand, so nothing is sent to the client.
    void OnWeChatPaid(std::string_view prepayId, std::string_view transaction) {
        const Order* o = nullptr;
        for (const auto& order : orders)
            if (order.store == kWxPay && PrepayId(order.number) == prepayId) o = &order;
        if (!o || transaction.empty()) {
            ++rejections;
            Append({{"ev", "rejected"}, {"store", kWxPay}, {"reason", "a paid notice of no WeChat order"}});
            return;
        }
        if (auto it = credits.find(o->number); it != credits.end()) {
            if (it->second.token != transaction) {
                ++conflicts;
                Append({{"ev", "conflict"}, {"no", o->number}, {"token", Ascii(std::string(transaction))}});
                return;
            }
            ++duplicates;
            Append({{"ev", "duplicate"}, {"no", o->number}});
            return;
        }
        const Credit credit{o->number, kWxPay, o->product, std::string(transaction)};
        credits.emplace(o->number, credit);
        creditLog.push_back(credit);
        Append({{"ev", "credit"},
                {"no", o->number},
                {"store", kWxPay},
                {"product", o->product},
                {"token", Ascii(credit.token)}});
    }

    std::string NumberOf(int32_t store, std::string_view orderId) const {
        if (!LongNumbered(store)) return std::string(orderId);
        try {
            return Des::Decrypt(orderId, settings.encKey);
        } catch (const std::exception&) {
            return {};
        }
    }

    void OnPurchasing(GameServer::Connection& c, const GameServer::Packet& p) {
        // Starts at 1 to pass over the sub-command byte, by which this handler was chosen.
        Cursor in{p.fields.data(), p.fields.size(), 1};
        const uint32_t index = in.Int(1);
        if (index == 6) return OnOrderRequest(c, in);
        // The client never sends the others on this road (request 3 travels split): recorded, not acted on.
        Append({{"ev", "request"}, {"index", index}, {"bytes", p.fields.size()}});
    }

    // Runs a handler under the lock; a fault of the server itself (a ledger it cannot write) is kept for
    // CheckInvariants rather than ending the server's thread.
    void Handle(const std::function<void()>& fn) {
        // The lock covers the whole handler, so packets from several connections are handled one
        // at a time. Held-back lines are written before fn, ahead of whatever it appends.
        std::lock_guard lock(mutex);
        try {
            WriteUnwritten();
            fn();
        } catch (const std::exception& e) {
            errors.push_back(e.what());
        }
    }
};

// Gives the token that identifies the purchase, or nothing when the receipt does not fit the
// order. Text that is not a JSON object, or a member that is missing or not a string, reads as
// empty.
std::optional<std::string> PaymentServer::DefaultCheck(const Receipt& r, std::string_view) {
    const auto j = engine::json::TryParse(r.text);
    auto text = [&](const char* key) -> std::string {
        if (!j || !j->is_object() || !j->contains(key) || !(*j)[key].is_string()) return {};
        return (*j)[key].get<std::string>();
    };
    if (LongNumbered(r.store)) {
        // developerPayload must repeat the order id as sent, still encrypted. The test for an
        // empty sku keeps a receipt without productId from matching a product that was not found.
        if (text("developerPayload") != r.orderIdSent || text("productId") != r.sku || r.sku.empty())
            return std::nullopt;
        const std::string token = text("purchaseToken");
        if (token.empty()) return std::nullopt;
        return token;
    }
    if (r.store == 7) {
        if (text("ReturnCode") != "1" || text("PayResult") != "3") return std::nullopt;
        const std::string trade = text("MyCardTradeNo");
        // Without a trade number the order's own auth code, such as "XYZ", serves as the token.
        return trade.empty() ? r.authCode : trade;
    }
    if (r.text.empty()) return std::nullopt;
    return r.text;
}

PaymentServer::PaymentServer(GameServer& server, Settings settings)
    : m_server(server), m_impl(std::make_shared<Impl>()) {
    m_impl->settings = std::move(settings);
    m_impl->server = &server;
}

PaymentServer::~PaymentServer() {
    // Swapped out under the lock and joined outside it, so a handler needing the mutex is not held
    // up. The destructor may thus wait out a pending delay, and the game server must still exist,
    // since the threads send through it.
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_impl->mutex);
        threads.swap(m_impl->delayed);
    }
    for (auto& t : threads)
        t.join();
}

void PaymentServer::Install() {
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->Load();
    }
    // The game server keeps the handlers, so they hold a weak pointer: once Impl is gone they do
    // nothing, and a running one keeps Impl alive until it returns.
    std::weak_ptr<Impl> weak = m_impl;
    m_server.OnPublic(kPurchasing, [weak](GameServer::Connection& c, const GameServer::Packet& p) {
        if (auto s = weak.lock()) s->Handle([&] { s->OnPurchasing(c, p); });
    });
    m_server.OnPublic(kSplit, [weak](GameServer::Connection& c, const GameServer::Packet& p) {
        if (auto s = weak.lock())
            s->Handle([&] {
                Cursor in{p.fields.data(), p.fields.size(), 1};
                s->OnChunk(c, in);
            });
    });
}

// A count of 0 or less still fires once, because Take lowers it only after the match.
void PaymentServer::Inject(Fault fault, int32_t value, int count) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->faults.push_back({fault, value, count});
}

void PaymentServer::WeChatPaid(std::string_view prepayId, std::string_view transaction) {
    m_impl->Handle([&] { m_impl->OnWeChatPaid(prepayId, transaction); });
}

// Searches the orders instead of stripping the prefix, so "wxA3" gives "A3" only if that order was
// issued to store 8.
std::string PaymentServer::NumberOfPrepay(std::string_view prepayId) const {
    std::lock_guard lock(m_impl->mutex);
    for (const auto& o : m_impl->orders)
        if (o.store == kWxPay && PrepayId(o.number) == prepayId) return o.number;
    return {};
}

// Not run through Handle, so a ledger that cannot be opened throws to the caller. The frame is
// built under the lock, while o is valid, and sent after it.
void PaymentServer::SendUnaskedOrder(int32_t store) {
    engine::Bytes frame;
    {
        std::lock_guard lock(m_impl->mutex);
        const Order& o = m_impl->Issue(store, 0, 0, "", "");
        // The 11 zero bytes stand for the empty fields after the id: two with two-byte lengths and
        // seven with one-byte lengths, 4 + 7.
        frame = PublicFrame(kPurchasing, Fields().I(10, 1).I(store, 1).SL(o.wire).Raw(engine::Bytes(11, 0)));
    }
    m_server.SendToAll(frame);
}

void PaymentServer::Restart() {
    // The connections die with the server, before it comes back.
    m_server.ResetAll();
    // Waits up to two seconds without the lock, which a handler still at work needs to finish. If
    // connections remain after that, the restart goes on regardless.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (m_server.OpenCount() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard lock(m_impl->mutex);
    m_impl->assemblies.clear();
    m_impl->faults.clear();
    m_impl->unwritten.clear();
    m_impl->Load();
}

std::vector<std::string> PaymentServer::OrdersIssued() const {
    std::lock_guard lock(m_impl->mutex);
    std::vector<std::string> out;
    for (const auto& o : m_impl->orders)
        out.push_back(o.number);
    return out;
}

std::vector<PaymentServer::Credit> PaymentServer::Credits() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->creditLog;
}

// This count and the four below are rebuilt from ledger lines by Load, so they carry on over a
// restart.
size_t PaymentServer::Duplicates() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->duplicates;
}
size_t PaymentServer::Conflicts() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->conflicts;
}
size_t PaymentServer::Rejections() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->rejections;
}
size_t PaymentServer::MalformedTransfers() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->malformed;
}
size_t PaymentServer::Acks() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->acks;
}

std::string PaymentServer::WireOrderId(std::string_view number) const {
    std::lock_guard lock(m_impl->mutex);
    const Order* o = m_impl->FindOrder(number);
    return o ? o->wire : std::string();
}

std::string PaymentServer::AuthCode(std::string_view number) const {
    std::lock_guard lock(m_impl->mutex);
    const Order* o = m_impl->FindOrder(number);
    return o ? o->auth : std::string();
}

std::string PaymentServer::NumberOf(int32_t store, std::string_view orderId) const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->NumberOf(store, orderId);
}

// Answers from memory, so it is already true for a credit whose ledger line is held back.
bool PaymentServer::Credited(std::string_view number) const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->credits.find(number) != m_impl->credits.end();
}

// An empty result means no finding. The file is read without the lock, so call this once traffic
// has settled; lines appended meanwhile may or may not be seen. gaps lists the order numbers whose
// charge may go uncredited.
std::vector<std::string> PaymentServer::CheckInvariants(const std::vector<Charge>& charges,
                                                        const std::vector<std::string>& gaps) const {
    std::string path;
    {
        std::lock_guard lock(m_impl->mutex);
        path = m_impl->settings.ledgerPath;
    }
    // Judged on the disk alone: what a restart would find.
    std::vector<std::string> out;
    {
        std::lock_guard lock(m_impl->mutex);
        for (const auto& e : m_impl->errors)
            out.push_back("server fault: " + e);
    }
    std::map<std::string, int> credited;
    for (const auto& j : Impl::ReadLedger(path, nullptr)) {
        const std::string ev = j.value("ev", "");
        const std::string no = j.value("no", "");
        // Comparing with 2 reports an order once however often it repeats. Only credit lines add
        // to the map, so the ack test below depends on line order: ack A1 followed by credit A1 is
        // reported, the reverse is not.
        if (ev == "credit" && ++credited[no] == 2) out.push_back("order " + no + " credited twice");
        if (ev == "ack" && !credited.count(no))
            out.push_back("order " + no + " acknowledged before its credit was on disk");
        if (ev == "conflict") out.push_back("order " + no + ": a receipt of another purchase");
        if (ev == "malformed") out.push_back("malformed transfer: " + j.value("reason", ""));
        if (ev == "violation") out.push_back("bad request: " + j.value("reason", ""));
    }
    for (const auto& c : charges)
        if (!credited.count(c.number) && std::find(gaps.begin(), gaps.end(), c.number) == gaps.end())
            out.push_back("charge " + c.token + " of order " + c.number + " never credited");
    return out;
}

}  // namespace testkit
