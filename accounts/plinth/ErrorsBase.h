#pragma once
// KVPublic::OlSdk::Plinth::ErrorsBase: the account system's look-up from an account error code ("w1002",
// "n1001", "d10363", ...) to the text the player is shown. It holds a map it is given; ParseErrorCode answers
// the map's text for a code, or the code itself when the map has none (an unknown code shows as itself).
// Codes are matched exactly: case and blanks count. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace KVPublic::OlSdk::Plinth {

class ErrorsBase {
public:
    using Map = std::unordered_map<std::string, std::string>;

    virtual ~ErrorsBase() = default;
    virtual std::string ParseErrorCode(std::string_view errorCode) const;

protected:
    explicit ErrorsBase(std::shared_ptr<const Map> errors) : errors(std::move(errors)) {}

    std::shared_ptr<const Map> errors;
};

}  // namespace KVPublic::OlSdk::Plinth
