/*
 * Turns the text of a product list into typed records and names each line it cannot use. Load
 * fetches the text; ParseGoogle or ParseMyCard passes it to ForEachLine, which cuts it with Lines
 * and Fields, checks the field count and calls the parser's lambda. The lambda either appends a
 * record or returns a reason. Batches then groups Google records for the store. Lines and fields
 * are views into the caller's text, so that text must outlive them; the sku is copied into its
 * record.
 */
#include "payment/IAPProductList.h"

#include <charconv>

#include "engine/Log.h"
#include "engine/assets/TextAsset.h"
#include "framework/resources/ResourceMgr.h"

namespace VAvivozozo {

namespace {

using KVPublic::Purchasing::Public::ProductType;

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Gives at least one field, and a trailing comma gives an empty last one: "3,coins_100," becomes
// "3", "coins_100" and "", so it passes the count check for three fields and is refused by the
// type check.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (size_t start = 0;;) {
        const size_t comma = line.find(',', start);
        out.push_back(Trim(line.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

std::optional<int32_t> Int32(std::string_view s) {
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole field must be a number: from_chars takes neither blanks nor a plus sign, stops at
    // the x of "12x" so that end falls short, and reports 2147483648 as out of range.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<ProductType> Type(std::string_view s) {
    if (s == "Consumable" || s == "0") return ProductType::Consumable;
    if (s == "NonConsumable" || s == "1") return ProductType::NonConsumable;
    if (s == "Subscription" || s == "2") return ProductType::Subscription;
    return std::nullopt;
}

// Splits the text into lines and hands each one's fields to `read`, which gives the reason it is bad (or
// none); bad lines end up in `errors`.
template <class Read>
std::vector<std::string> ForEachLine(std::string_view text, size_t fieldCount, Read read) {
    std::vector<std::string> errors;
    size_t number = 0;
    for (std::string_view line : IAPProductList::Lines(text)) {
        // Counted before any check, so blank and bad lines still move the number on and messages
        // match the text.
        ++number;
        std::string reason;
        if (Trim(line).empty()) {
            reason = "empty line";
        } else {
            const std::vector<std::string_view> fields = Fields(line);
            // Only an exact count reaches read, which is why the parsers index their fields
            // without a check.
            if (fields.size() < fieldCount)
                reason = "too few fields";
            else if (fields.size() > fieldCount)
                reason = "too many fields";
            else
                reason = read(fields);
        }
        if (!reason.empty()) errors.push_back("line " + std::to_string(number) + ": " + reason);
    }
    return errors;
}

}  // namespace

std::vector<std::string_view> IAPProductList::Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        // Steps over the LF of a CR LF pair so that it makes one break: "a\r\n\nb" gives "a", an
        // empty line and "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Text after the last break is a line of its own; a text ending in a break adds nothing here.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

IAPProductList::Parsed<IAPProductList::GoogleLine> IAPProductList::ParseGoogle(std::string_view text) {
    Parsed<GoogleLine> out;
    out.errors = ForEachLine(text, 3, [&](const std::vector<std::string_view>& f) -> std::string {
        const std::optional<int32_t> id = Int32(f[0]);
        if (!id) return "the game product id is not a number";
        if (f[1].empty()) return "the sku is empty";
        const std::optional<ProductType> type = Type(f[2]);
        if (!type) return "the product type is not Consumable, NonConsumable, Subscription or 0 to 2";
        out.lines.push_back({*id, std::string(f[1]), *type});  // id, sku, type
        return {};
    });
    return out;
}

IAPProductList::Parsed<IAPProductList::MyCardLine> IAPProductList::ParseMyCard(std::string_view text) {
    Parsed<MyCardLine> out;
    out.errors = ForEachLine(text, 2, [&](const std::vector<std::string_view>& f) -> std::string {
        const std::optional<int32_t> id = Int32(f[0]);
        if (!id) return "the game product id is not a number";
        if (*id == 0) return "the game product id 0 names no product";
        const std::optional<engine::text::Decimal> price = engine::text::Decimal::Parse(f[1]);
        if (!price) return "the price is not a number";
        // Only accepted lines are compared, so "12,abc" followed by "12,150" keeps the second: the
        // first failed on its price and never claimed the id.
        for (const MyCardLine& earlier : out.lines)
            if (earlier.id == *id) return "the game product id " + std::to_string(*id) + " is repeated";
        out.lines.push_back({*id, *price});
        return {};
    });
    return out;
}

std::vector<std::vector<IAPProductList::GoogleLine>> IAPProductList::Batches(
    const std::vector<GoogleLine>& lines) {
    // Starting with one empty batch keeps back() valid; 25 lines give batches of 11, 11 and 3.
    std::vector<std::vector<GoogleLine>> batches(1);
    for (const GoogleLine& line : lines) {
        batches.back().push_back(line);
        if (batches.back().size() == kBatch) batches.emplace_back();
    }
    return batches;
}

std::optional<std::string> IAPProductList::Load(std::string_view name) {
    ResourceMgr& resources = ResourceMgr::Instance();
    engine::TextAsset* asset = resources.LoadTextAsset(kBundle, name);
    if (!asset) {
        engine::log::Error("payment: the product list \"" + std::string(name) +
                           "\" of the bundle \"IAP\" is missing");
        return std::nullopt;
    }
    // The text goes into a string of its own before the asset is given back.
    std::string text = asset->Text();
    resources.FreeObj(asset, false);
    return text;
}

}  // namespace VAvivozozo
