/*
 * Keeps a scripted store in file-wide state, because the functions registered under "hehe" are
 * plain C functions with no object to refer to. A purchase call takes its script step at once and
 * queues the work; Purchase later records the charge, saves it and posts the answer, and
 * initManager answers charges still marked undelivered. g_mutex guards the state and is released
 * only around probe steps, so code after a probe must not rely on references into it. The
 * constructor installs the state before registering the functions, and Verify checks receipts
 * against the same charges.
 */
#include "testkit/payment/AppleStoreLibrary.h"

#include <cstdint>
#include <mutex>
#include <string_view>

#include "engine/Player.h"
#include "engine/device/NativeLibrary.h"
#include "engine/io/Files.h"
#include "engine/text/Json.h"
#include "payment/PaymentProbe.h"

namespace testkit {

namespace {

constexpr const char* kListener = "AppleStoreIAPListener";

std::mutex g_mutex;
AppleStoreLibrary* g_current = nullptr;
uint64_t g_generation = 0;  // counts the stand-ins made, so that a purchase left by one is not another's

struct State {
    std::string path;
    std::vector<AppleStoreLibrary::Charge> charges;
    std::vector<std::string> calls;
};
State g_state;

void Post(const char* method, std::string text) {
    engine::PostEngineMessage(kListener, method, std::move(text));
}

void Save() {
    if (g_state.path.empty()) return;
    engine::Json list = engine::Json::array();
    for (const auto& c : g_state.charges)
        list.push_back(
            {{"productId", c.productId}, {"transaction", c.transaction}, {"delivered", c.delivered}});
    engine::files::WriteAllText(g_state.path, engine::json::Dump(list));
}

void Load() {
    // Cleared first, so a file that is absent, not JSON or not an array leaves an empty list
    // instead of the old charges.
    g_state.charges.clear();
    if (g_state.path.empty() || !engine::files::FileExists(g_state.path)) return;
    const auto list = engine::json::TryParse(engine::files::ReadAllText(g_state.path));
    if (!list || !list->is_array()) return;
    for (const auto& c : *list)
        g_state.charges.push_back(
            {c.value("productId", ""), c.value("transaction", ""), c.value("delivered", false)});
}

std::string Success(const std::string& productId, const std::string& transaction) {
    // The receipt is JSON text carried as a string inside the JSON answer. The answer spells its
    // key "productID", the receipt "productId".
    return engine::json::Dump(engine::Json{
        {"productID", productId}, {"receipt", AppleStoreLibrary::ReceiptOf(productId, transaction)}});
}

// Records a charge; `answered` marks it as one the library never answers again (its answer out, or none
// ever to come).
std::string Charge(const std::string& productId, bool answered) {
    // Charges are not removed from the list, so its size gives a fresh number: after T1 and T2 are
    // read from the state file the next is T3.
    const std::string transaction = "T" + std::to_string(g_state.charges.size() + 1);
    g_state.charges.push_back({productId, transaction, answered});
    Save();
    return transaction;
}

void Delivered(const std::string& transaction) {
    // Looked up by transaction and not by index or reference, since the list may have been
    // reloaded by Verify while a probe had the lock released.
    for (auto& c : g_state.charges)
        if (c.transaction == transaction) c.delivered = true;
    Save();
}

// A probe step of the library (payment/PaymentProbe.h), hit with the lock released: a test's action there
// may end the process, drop the connection or restart the payment server, whose receipt check takes the lock.
void Probe(std::unique_lock<std::mutex>& lock, std::string_view step) {
    // The caller's unique_lock is used so that its destructor still does the right thing if the
    // action throws while the mutex is free.
    lock.unlock();
    KVPublic::Purchasing::PaymentProbe::Hit(step);
    lock.lock();
}

extern "C" void Hehe_initManager() {
    std::unique_lock lock(g_mutex);
    g_state.calls.push_back("initManager");
    // Goes by index and reads the size anew on each round, because the probe below lets other
    // threads change the vector, which would invalidate an iterator.
    for (size_t i = 0; i < g_state.charges.size(); ++i) {
        if (g_state.charges[i].delivered) continue;
        // A copy, as it is still needed after the probe has released the lock.
        const AppleStoreLibrary::Charge c = g_state.charges[i];
        Post("OnDidPurchaseSucceedCallFunc", Success(c.productId, c.transaction));
        Probe(lock, "hehe.result.posted");
        Delivered(c.transaction);
    }
}

extern "C" void Hehe_queryProductInfo(const char* jsonIds) {
    std::lock_guard lock(g_mutex);
    g_state.calls.push_back(std::string("queryProductInfo ") + jsonIds);
    const AppleStoreLibrary::Script& s = g_current->script;
    if (s.queryError) return Post("OnQueryProductInfosWithFailed", *s.queryError);
    if (s.detailsText) return Post("OnQueryProductInfosWithSuccess", *s.detailsText);
    const auto ids = engine::json::TryParse(jsonIds);
    std::string text;
    if (ids && ids->is_array())
        for (const auto& id : *ids) {
            const auto at = id.is_string() ? s.catalogue.find(id.get<std::string>()) : s.catalogue.end();
            if (at == s.catalogue.end()) continue;
            // Joined by hand so that a record keeps its exact text; parsing and dumping it could
            // rewrite a price's digits. Only the id goes through Dump, for its quotes and escapes.
            text += (text.empty() ? "{" : ",") + engine::json::Dump(at->first) + ":" + at->second;
        }
    // Ids missing from the catalogue are left out: ["a","b"] with only "a" known gives
    // {"a":<record>}. When none is known the message is an empty text, not "{}".
    Post("OnQueryProductInfosWithSuccess", text.empty() ? std::string() : text + "}");
}

// What the library does with one purchase, on the main thread a frame after the call, as the store takes the
// money only after purchaseProductID has returned.
void Purchase(uint64_t generation, const std::string& id, const AppleStoreLibrary::Step& step) {
    std::unique_lock lock(g_mutex);
    if (!g_current || generation != g_generation) return;  // the library that was asked is gone
    // Changes the answer and its receipt only. The charge is recorded under the id bought, so a
    // receipt naming another product matches no charge in Verify.
    const std::string named = step.answerProductId.empty() ? id : step.answerProductId;
    using B = AppleStoreLibrary::Buy;
    switch (step.mode) {
        case B::Fail:
            return Post("OnDidPurchaseFailedCallFunc",
                        engine::json::Dump(engine::Json{{"productID", named}, {"error", step.error}}));
        case B::Malformed:
            return Post("OnDidPurchaseFailedCallFunc", "{not json");
        case B::ChargeOnly:
            Charge(id, true);  // never answered, not even at the next start
            return Probe(lock, "hehe.charged");
        case B::RedeliverAtInit:
            // Left undelivered, which is what makes initManager pick it up.
            Charge(id, false);
            return Probe(lock, "hehe.charged");
        case B::Succeed:
        case B::DoubleAnswer: {
            // Not answered until the answer is out: a process that ends before is answered at the next
            // initManager.
            const std::string t = Charge(id, false);
            Probe(lock, "hehe.charged");
            Post("OnDidPurchaseSucceedCallFunc", Success(named, t));
            // Both answers carry the same transaction and receipt: one charge reported twice, not
            // two charges.
            if (step.mode == B::DoubleAnswer) Post("OnDidPurchaseSucceedCallFunc", Success(named, t));
            Probe(lock, "hehe.result.posted");
            // Marked after the second probe, so a process ended at either probe leaves the charge
            // open and the next initManager answers it, a second time if the first answer was
            // already out.
            return Delivered(t);
        }
    }
}

extern "C" void Hehe_purchaseProductID(const char* productId) {
    std::lock_guard lock(g_mutex);
    const std::string id = productId;
    g_state.calls.push_back("purchaseProductID " + id);
    AppleStoreLibrary::Script& s = g_current->script;
    AppleStoreLibrary::Step step;
    // The step is taken at the call and not when the purchase runs, so steps follow the order of
    // the calls. With none left, the default Step succeeds.
    if (!s.buys.empty()) {
        step = s.buys.front();
        s.buys.pop_front();
    }
    engine::PostToMainThread([generation = g_generation, id, step] { Purchase(generation, id, step); });
}

extern "C" void Hehe_restoreCompletedProducts() {
    std::lock_guard lock(g_mutex);
    g_state.calls.push_back("restoreCompletedProducts");
    const AppleStoreLibrary::Script& s = g_current->script;
    if (s.restoreError) return Post("OnDidRestoreFailedCallFunc", *s.restoreError);
    // Answers from the script alone, without looking at the charges; with nothing set the answer
    // is an empty object.
    engine::Json map = engine::Json::object();
    for (const auto& [k, v] : s.restored)
        map[k] = v;
    Post("OnDidRestoreSucceedCallFunc", engine::json::Dump(map));
}

}  // namespace

AppleStoreLibrary::AppleStoreLibrary(std::string statePath) {
    {
        std::lock_guard lock(g_mutex);
        g_current = this;
        ++g_generation;
        g_state = State{std::move(statePath), {}, {}};
        Load();
    }
    using engine::NativeLibrary;
    // Comes last because the functions dereference g_current.
    NativeLibrary::Register(
        "hehe", {
                    {"initManager", NativeLibrary::Function(&Hehe_initManager)},
                    {"queryProductInfo", NativeLibrary::Function(&Hehe_queryProductInfo)},
                    {"purchaseProductID", NativeLibrary::Function(&Hehe_purchaseProductID)},
                    {"restoreCompletedProducts", NativeLibrary::Function(&Hehe_restoreCompletedProducts)},
                });
}

AppleStoreLibrary::~AppleStoreLibrary() {
    // The name goes first, so that it no longer leads to these functions once g_current is null.
    engine::NativeLibrary::Unregister("hehe");
    std::lock_guard lock(g_mutex);
    g_current = nullptr;
}

std::string AppleStoreLibrary::ReceiptOf(const std::string& productId, const std::string& transaction) {
    return engine::json::Dump(engine::Json{{"productId", productId}, {"transactionId", transaction}});
}

std::optional<std::string> AppleStoreLibrary::Verify(const PaymentServer::Receipt& receipt) const {
    const auto j = engine::json::TryParse(receipt.text);
    if (!j || !j->is_object()) return std::nullopt;
    const std::string product = j->value("productId", "");
    const std::string transaction = j->value("transactionId", "");
    if (product.empty() || product != receipt.sku) return std::nullopt;
    std::lock_guard lock(g_mutex);
    if (!g_state.path.empty()) Load();  // the state file: a charge of a host killed since counts
    // The delivered mark plays no part: a ChargeOnly charge is proved too, and the same receipt is
    // proved again each time it is shown.
    for (const auto& c : g_state.charges)
        if (c.transaction == transaction && c.productId == product) return transaction;
    return std::nullopt;
}

std::vector<AppleStoreLibrary::Charge> AppleStoreLibrary::Charges() const {
    std::lock_guard lock(g_mutex);
    return g_state.charges;
}

std::vector<std::string> AppleStoreLibrary::Calls() const {
    std::lock_guard lock(g_mutex);
    return g_state.calls;
}

}  // namespace testkit
