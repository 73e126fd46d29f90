/*
 * Assembles a record in one string, whose emptiness alone decides whether a separator is written
 * first.
 */
#include "services/BigDataBuilder.h"

namespace KVPublic::GamePlatform {

BigDataBuilder::BigDataBuilder(std::string singleSep)
    : SingleSep(std::move(singleSep)), MultSep(), PairSep(), contextSep() {}

void BigDataBuilder::PushData(std::optional<std::string_view> data) {
    if (!builder.empty()) builder += SingleSep;
    // Once the text has begun, a null field has still added its separator, so later columns keep
    // their places.
    if (data) builder += *data;
}

void BigDataBuilder::AddRawData(std::string_view data) {
    builder += data;
}

void BigDataBuilder::AddPairData(std::string_view key, std::string_view value) {
    if (!builder.empty()) builder += MultSep;
    builder += key;
    builder += PairSep;
    builder += value;
}

}  // namespace KVPublic::GamePlatform
