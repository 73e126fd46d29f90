#pragma once
// KVPublic::GamePlatform::IBigDataBuilder: how an analytics record's text is built, one field, pair or raw
// text at a time (KVPublic::GamePlatform::BigDataBuilder is the one kind there is). Main thread only.
#include <optional>
#include <string>
#include <string_view>

namespace KVPublic::GamePlatform {

class IBigDataBuilder {
public:
    virtual ~IBigDataBuilder() = default;

    // Appends a field; none appends no text (but may still write the separator before it).
    virtual void PushData(std::optional<std::string_view> data) = 0;
    virtual void AddRawData(std::string_view data) = 0;
    virtual void AddPairData(std::string_view key, std::string_view value) = 0;
    virtual void Clear() = 0;
    virtual const std::string& String() const = 0;
};

}  // namespace KVPublic::GamePlatform
