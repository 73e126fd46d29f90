/*
 * Receives the iOS store library's answers as text messages on a named game object, decodes them
 * and calls the matching operation of the attached GameObjectListener. The constructor binds each
 * message name to a handler, Attach finds or makes the component and sets its listener, and
 * ReleaseInstance undoes that. A payload that cannot be decoded is logged and passed on as a
 * failure, so the listener still hears that an answer came. Without a listener, answers are
 * dropped.
 */
#include "payment/apple/NativeListener.h"

#include <optional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Format.h"
#include "engine/text/Json.h"

namespace KVPublic::Purchasing::Apple {

namespace {

constexpr const char* kBadAnswer = "bad answer";

// Logs the payload's length, not its content.
void LogUnreadable(const char* method, const std::string& text) {
    engine::log::Warning(engine::text::Format("{0}: {1} payload not readable (length {2})",
                                              NativeListener::kObjectName, method, text.size()));
}

// The text of every "price" member of the records (the objects one level down), in the order they stand,
// numbers as written: the DOM keeps a number only as a double, which loses "0.990".
class PriceTexts : public nlohmann::json_sax<engine::Json> {
public:
    std::vector<std::string> prices;

    bool null() override { return Value(std::nullopt); }
    bool boolean(bool) override { return Value(std::nullopt); }
    bool number_integer(number_integer_t v) override { return Value(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return Value(std::to_string(v)); }
    bool number_float(number_float_t, const string_t& s) override { return Value(s); }
    bool string(string_t& s) override { return Value(s); }
    bool binary(binary_t&) override { return Value(std::nullopt); }
    bool start_object(std::size_t) override {
        // A price that is itself an object counts as an empty text. Value runs before the depth
        // grows, so the price flag is cleared before the inner members are read.
        Value(std::nullopt);
        ++depth_;
        return true;
    }
    bool key(string_t& k) override {
        // Depth is 1 inside the outer object and 2 inside a record, so in {"a":{"price":0.990}}
        // the key matches, while a "price" nested deeper or standing at the top does not.
        priceKey_ = depth_ == 2 && k == "price";
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        Value(std::nullopt);
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // Every scalar and every opening bracket passes through here, which ties the flag to the one
    // value right after its key. A null or boolean price still adds an empty text, so the list has
    // one entry for each price member found.
    bool Value(std::optional<std::string> text) {
        if (priceKey_) prices.push_back(text.value_or(""));
        priceKey_ = false;
        return true;
    }
    int depth_ = 0;
    bool priceKey_ = false;
};

// A missing member and one that is not a text both give an empty text, so a lacking detail does
// not reject the record.
std::string Member(const engine::Json& record, const char* key) {
    const auto at = record.find(key);
    if (at == record.end() || !at->is_string()) return {};
    return at->get<std::string>();
}

// The records of a details answer; none when the text is not an object of objects.
std::optional<std::vector<DetailItem>> ReadDetails(const std::string& text) {
    std::vector<DetailItem> items;
    // An empty answer means no products and counts as a success, not as an unreadable payload.
    if (text.empty()) return items;
    const std::optional<engine::Json> all = engine::json::TryParse(text);
    if (!all || !all->is_object()) return std::nullopt;
    PriceTexts prices;
    static_cast<void>(engine::Json::sax_parse(text, &prices));
    size_t priceAt = 0;
    for (const auto& [id, record] : all->items()) {
        // One record that is not an object rejects the whole answer, including the records already
        // read.
        if (!record.is_object()) return std::nullopt;
        DetailItem item;
        item.productID = Member(record, "productID");
        item.title = Member(record, "title");
        item.currencyCode = Member(record, "currencyCode");
        item.description = Member(record, "description");
        item.localizedCurrencyCode = Member(record, "localizedCurrencyCode");
        item.countryCode = Member(record, "countryCode");
        item.currencySymbol = Member(record, "currencySymbol");
        // The index moves on only for a record that has a price, so records without one do not use
        // up another's text.
        if (record.contains("price") && priceAt < prices.prices.size()) item.price = prices.prices[priceAt++];
        items.push_back(std::move(item));
    }
    return items;
}

// A JSON object of texts; none when the text is anything else.
std::optional<std::map<std::string, std::string>> ReadTexts(const std::string& text) {
    const std::optional<engine::Json> all = engine::json::TryParse(text);
    if (!all || !all->is_object()) return std::nullopt;
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : all->items()) {
        // One value that is not a text, such as {"productID":"a","receipt":5}, makes the whole
        // answer unreadable.
        if (!value.is_string()) return std::nullopt;
        out[key] = value.get<std::string>();
    }
    return out;
}

NativeListener* FindComponent() {
    engine::GameObject* object = engine::scene::Find(NativeListener::kObjectName, true);
    // An object already marked for destruction counts as absent, so Attach after ReleaseInstance
    // makes a new one instead of using one about to vanish.
    if (!object || object->DestroyRequested()) return nullptr;
    auto* c = object->GetComponent<NativeListener>();
    return c ? c : object->AddComponent<NativeListener>();
}

}  // namespace

NativeListener::NativeListener() {
    // Bound directly and not through On, so log lines that arrive without a listener are dropped
    // without a warning.
    OnMessage("OnLog", [this](const std::string& text) {
        if (Listener) Listener->OnLogPrint(text);
    });
    On("OnQueryProductInfosWithSuccess", &NativeListener::Query);
    On("OnQueryProductInfosWithFailed", &NativeListener::QueryFailed);
    On("OnDidPurchaseSucceedCallFunc", &NativeListener::PurchaseSucceed);
    On("OnDidPurchaseFailedCallFunc", &NativeListener::PurchaseFailed);
    On("OnDidRestoreSucceedCallFunc", &NativeListener::RestoreSucceed);
    On("OnDidRestoreFailedCallFunc", &NativeListener::RestoreFailed);
}

// The listener check here is what lets the handlers use Listener unchecked, so they must be
// reached through this wrapper. The lambda keeps the method pointer itself, not a copy of the
// name, so pass a string literal.
void NativeListener::On(const char* method, void (NativeListener::*handle)(const std::string&)) {
    OnMessage(method, [this, method, handle](const std::string& text) {
        if (!Listener) {
            engine::log::Warning(engine::text::Format("{0}: {1} dropped, no listener", kObjectName, method));
            return;
        }
        (this->*handle)(text);
    });
}

// Calling this again reuses the component and replaces its listener; there is one listener at a
// time.
NativeListener* NativeListener::Attach(GameObjectListener* listener) {
    NativeListener* c = FindComponent();
    if (!c) {
        auto* object = engine::GameObject::Create(kObjectName);
        engine::KeepAcrossSceneLoads(object);
        c = object->AddComponent<NativeListener>();
    }
    c->Listener = listener;
    return c;
}

void NativeListener::ReleaseInstance() {
    engine::GameObject* object = engine::scene::Find(kObjectName, true);
    if (!object) return;
    // Cleared before the object is destroyed, so an answer that still reaches the component finds
    // no listener and is dropped.
    if (auto* c = object->GetComponent<NativeListener>()) c->Listener = nullptr;
    engine::Destroy(object);
}

void NativeListener::OnQuit() {
    Listener = nullptr;
    engine::Destroy(this);
}

void NativeListener::Query(const std::string& text) {
    engine::log::Info("OnQueryProductInfosWithSuccess json=" + text);
    const std::optional<std::vector<DetailItem>> items = ReadDetails(text);
    if (!items) {
        LogUnreadable("OnQueryProductInfosWithSuccess", text);
        // The caller's query ends with a failure here, so it is not left waiting for details.
        Listener->OnDidQueryFailedCallFunch(kBadAnswer);
        return;
    }
    Listener->OnDidQuerySucceedCallFunch(*items);
}

void NativeListener::QueryFailed(const std::string& text) {
    Listener->OnDidQueryFailedCallFunch(text);
}

void NativeListener::PurchaseSucceed(const std::string& text) {
    const auto fields = ReadTexts(text);
    // Both members must be present, but an empty text passes. The failure carries an empty product
    // id even when the payload held one.
    if (!fields || !fields->contains("productID") || !fields->contains("receipt")) {
        // The real library delivers an unfinished purchase again; its receipt cannot be read here.
        LogUnreadable("OnDidPurchaseSucceedCallFunc", text);
        Listener->OnDidPurchaseFailedCallFunc("", kBadAnswer);
        return;
    }
    Listener->OnDidPurchaseSucceedCallFunc(fields->at("productID"), fields->at("receipt"));
}

void NativeListener::PurchaseFailed(const std::string& text) {
    const auto fields = ReadTexts(text);
    if (!fields) {
        LogUnreadable("OnDidPurchaseFailedCallFunc", text);
        Listener->OnDidPurchaseFailedCallFunc("", kBadAnswer);
        return;
    }
    const auto id = fields->find("productID");
    const auto error = fields->find("error");
    // A readable payload may lack either member; the listener then gets an empty text in its
    // place, as for {}, which reports a failure with no id and no error.
    Listener->OnDidPurchaseFailedCallFunc(id == fields->end() ? "" : id->second,
                                          error == fields->end() ? "" : error->second);
}

void NativeListener::RestoreSucceed(const std::string& text) {
    const auto fields = ReadTexts(text);
    if (!fields) {
        LogUnreadable("OnDidRestoreSucceedCallFunc", text);
        Listener->OnDidRestoreFailedCallFunc(kBadAnswer);
        return;
    }
    // An empty object is a success with nothing restored; an empty payload is not JSON and takes
    // the failure path above.
    Listener->OnDidRestoreSucceedCallFunc(*fields);
}

void NativeListener::RestoreFailed(const std::string& text) {
    // The payload is the error text itself and is handed on undecoded, as in QueryFailed.
    Listener->OnDidRestoreFailedCallFunc(text);
}

}  // namespace KVPublic::Purchasing::Apple
