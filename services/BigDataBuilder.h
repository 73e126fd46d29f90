#pragma once
// KVPublic::GamePlatform::BigDataBuilder: the analytics record builder. A pushed field is preceded by
// SingleSep (one TAB) unless the text is still empty, so a leading empty field gets no separator; a pair
// "key:value" is preceded by MultSep (",") unless the text is empty; raw data is appended as it stands.
// Nothing is escaped here: the record's writer (BigdataCommon) keeps separators out of its fields.
#include <string>
#include <vector>

#include "services/IBigDataBuilder.h"

namespace KVPublic::GamePlatform {

class BigDataBuilder : public IBigDataBuilder {
public:
    BigDataBuilder() = default;
    // Sets only the field separator; the pair separators stay empty.
    explicit BigDataBuilder(std::string singleSep);

    void PushData(std::optional<std::string_view> data) override;
    void AddRawData(std::string_view data) override;
    void AddPairData(std::string_view key, std::string_view value) override;
    void Clear() override { builder.clear(); }
    const std::string& String() const override { return builder; }

    void SetSingleSep(std::string sep) { SingleSep = std::move(sep); }
    void SetMultSep(std::string sep) { MultSep = std::move(sep); }
    void SetPairSep(std::string sep) { PairSep = std::move(sep); }

    std::string SingleSep = "\t";
    std::string MultSep = ",";
    std::string PairSep = ":";
    // Kept for the record's format; nothing reads it.
    std::vector<std::string> contextSep = {"&", "_", "|"};

protected:
    std::string builder;
};

}  // namespace KVPublic::GamePlatform
