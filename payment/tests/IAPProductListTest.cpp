// The purchase manager's product lists: line breaks, fields, the bad lines skipped and named, and the
// batches the Google Play store is given.
#include "payment/IAPProductList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using VAvivozozo::IAPProductList;
using Type = KVPublic::Purchasing::Public::ProductType;
using Strings = std::vector<std::string>;

TEST(IAPProductListTest, LineBreaks) {
    // CR LF counts as one break, and CR or LF alone as one each, so "a\r\nb\rc\nd" gives four
    // lines. One break at the end adds no line: "a\n\n" gives "a" and a single empty line, and LF
    // CR gives the same because it is two breaks.
    struct Case {
        const char* text;
        // The views point into string literals, which live as long as the program, so the table
        // may hold them without copies.
        std::vector<std::string_view> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},  // one break at the end
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\r", {"a", ""}},  // LF CR: two breaks
        {"a\n\n", {"a", ""}},
        {"\na", {"", "a"}},
        {"a\r\n", {"a"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IAPProductList::Lines(c.text), c.lines) << '"' << c.text << '"';
}

TEST(IAPProductListTest, GoogleLinesAndTheBadOnesSkipped) {
    // A type may be given by name or by number: 0 is Consumable, 1 NonConsumable and 2
    // Subscription. Spaces around a field are dropped, and the id 0 is accepted here although the
    // MyCard list refuses it.
    auto ok = IAPProductList::ParseGoogle(
        "3,coins_100,Consumable\n12,coins_500,0\r\n 4 , vip , Subscription\n"
        "5,pass,NonConsumable\n6,x,2\n0,free,1");
    EXPECT_EQ(ok.errors, Strings{});
    EXPECT_EQ(ok.lines, (std::vector<IAPProductList::GoogleLine>{{3, "coins_100", Type::Consumable},
                                                                 {12, "coins_500", Type::Consumable},
                                                                 {4, "vip", Type::Subscription},
                                                                 {5, "pass", Type::NonConsumable},
                                                                 {6, "x", Type::Subscription},
                                                                 {0, "free", Type::NonConsumable}}));
    // The reason is just the beginning of the expected message. Type names are case-sensitive, so
    // "consumable" is refused, and 99999999999, which does not fit in 32 bits, gets the same
    // reason as a letter.
    struct Case {
        const char* line;
        const char* reason;
    } bad[] = {
        {"3,coins_100", "too few fields"},
        {"3,a,Consumable,x", "too many fields"},
        {"x,coins_100,Consumable", "the game product id is not a number"},
        {"99999999999,a,0", "the game product id is not a number"},
        {"3,coins_100,consumable", "the product type is not"},
        {"3,a,7", "the product type is not"},
        {"3,,0", "the sku is empty"},
        {"  ", "empty line"},
    };
    for (const Case& c : bad) {
        // The bad line in the middle: the lines around it are read.
        auto parsed = IAPProductList::ParseGoogle(std::string("1,a,0\n") + c.line + "\n2,b,1\n");
        // Stops the test before the next line indexes an error that is not there.
        ASSERT_EQ(parsed.errors.size(), 1u) << c.line;
        EXPECT_EQ(parsed.errors[0].rfind(std::string("line 2: ") + c.reason, 0), 0u) << parsed.errors[0];
        EXPECT_EQ(parsed.lines.size(), 2u) << c.line;
    }
    // An empty line anywhere but the one allowed break at the end.
    EXPECT_EQ(IAPProductList::ParseGoogle("3,a,Consumable\n\n").errors, Strings{"line 2: empty line"});
    EXPECT_EQ(IAPProductList::ParseGoogle("\n3,a,Consumable").errors, Strings{"line 1: empty line"});
}

TEST(IAPProductListTest, MyCardLinesKeepThePriceDigitsAndTheFirstOfAnId) {
    auto parsed = IAPProductList::ParseMyCard("12,150\n13,150.50\n12,99\n0,30\n14,NT150\n15, 0.99 ");
    // Six lines go in and three stay. The second 12, the id 0 and the price NT150 drop out, so id
    // 15 moves up to index 2, while the errors keep the line numbers of the input.
    ASSERT_EQ(parsed.lines.size(), 3u);
    EXPECT_EQ(parsed.lines[0].id, 12);
    EXPECT_EQ(parsed.lines[0].price.Text(), "150");  // the first line of id 12 stays
    EXPECT_EQ(parsed.lines[1].price.Text(), "150.50");
    EXPECT_EQ(parsed.lines[2].id, 15);
    EXPECT_EQ(parsed.lines[2].price.Text(), "0.99");
    EXPECT_EQ(parsed.errors, (Strings{"line 3: the game product id 12 is repeated",
                                      "line 4: the game product id 0 names no product",
                                      "line 5: the price is not a number"}));
}

TEST(IAPProductListTest, BatchesOfElevenWithTheLastOneEmptyOnAMultiple) {
    // A batch with fewer than eleven lines ends the list. 12 lines end with a batch of 1, but 11
    // and 22 fill their batches exactly and need an empty one behind them; no lines at all still
    // give one empty batch.
    for (auto [count, sizes] : std::vector<std::pair<int, std::vector<size_t>>>{
             {0, {0}}, {5, {5}}, {11, {11, 0}}, {12, {11, 1}}, {22, {11, 11, 0}}}) {
        std::vector<IAPProductList::GoogleLine> lines;
        for (int i = 1; i <= count; ++i)
            lines.push_back({i, "sku" + std::to_string(i), Type::Consumable});
        std::vector<size_t> got;
        // Runs on across the batches, so together with the sizes it shows that no line is lost,
        // repeated or moved.
        int next = 1;
        for (const auto& batch : IAPProductList::Batches(lines)) {
            got.push_back(batch.size());
            for (const auto& line : batch)
                EXPECT_EQ(line.KVProductID, next++);  // in list order
        }
        EXPECT_EQ(got, sizes) << count << " lines";
    }
}

}  // namespace
