#pragma once
// VAvivozozo::IAPProductList: the purchase manager's product lists, the text assets "google" and "mycard" of
// the bundle "IAP" (docs/formats.md, "Payment product lists"). One product a line, fields separated by
// commas, blanks around a field ignored; no header, no comments. Lines end at CR LF, a lone CR or a lone LF
// (so LF CR is two breaks: an empty line); one break at the end of the text is allowed, an empty text has
// no line.
//   google: game product id (decimal int32), sku, product type ("Consumable", "NonConsumable",
//           "Subscription" in exact case, or its number 0, 1, 2)       3,coins_100,Consumable
//   mycard: game product id, price in New Taiwan dollars ("." decimals)  12,150.50
//
// Against the reading as the game describes it, which stops at the first bad line (so one bad line leaves a
// whole channel without products): a bad line is skipped and named in Errors ("line 3: too few fields"), the
// lines after it are read. A MyCard id given twice keeps its first line; a MyCard id 0 names no product. The
// Google lines with id 0 are kept: the Google Play store binding passes them over itself. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/Decimal.h"
#include "payment/googleplay/InitProduct.h"
#include "payment/public/KVStore.h"

namespace VAvivozozo {

class IAPProductList {
public:
    static constexpr const char* kBundle = "IAP";
    static constexpr size_t kBatch = 11;

    using GoogleLine = KVPublic::Purchasing::GooglePlay::InitProduct;
    struct MyCardLine {
        int32_t id = 0;
        engine::text::Decimal price;
        bool operator==(const MyCardLine&) const = default;
    };
    template <class Line>
    struct Parsed {
        std::vector<Line> lines;
        std::vector<std::string> errors;  // "line <n>: <reason>", n counted from 1
    };

    static std::vector<std::string_view> Lines(std::string_view text);
    static Parsed<GoogleLine> ParseGoogle(std::string_view text);
    static Parsed<MyCardLine> ParseMyCard(std::string_view text);
    // The Google lines in batches for the store: a new batch as soon as the current one holds kBatch lines,
    // so the last batch is empty when the count is a multiple of kBatch (also for no line at all).
    static std::vector<std::vector<GoogleLine>> Batches(const std::vector<GoogleLine>& lines);

    // The text of the asset `name` of the bundle "IAP" through the resource manager, the asset released at
    // once (the bundle not unloaded); none when the asset is missing (one error line).
    static std::optional<std::string> Load(std::string_view name);
};

}  // namespace VAvivozozo
