#pragma once
// KVPublic::OlSdk::Plinth::Results::Errors: the account error table, 82 codes with their texts in the game's
// language, over one map that every instance shares. The flows raise a code, the table gives the text the
// account UI shows as a toast.
//
// The shared map is made at the first construction of an Errors (the account system's Init), never at static
// initialisation: each code's text is the host interface's GetLan of its Chinese source text, asked in table
// order. The scripts may initialise the account system before the network set-up has registered the host
// interface; then the map holds the source texts until the first ParseErrorCode that finds an interface
// registered, which translates the whole table at once. Once translated, the texts never change for the rest
// of the run (a later language change leaves them as they were). Main thread only.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "accounts/plinth/ErrorsBase.h"

namespace KVPublic::OlSdk::Plinth::Results {

class Errors : public ErrorsBase {
public:
    Errors();
    std::string ParseErrorCode(std::string_view errorCode) const override;

    // The table in build order: code and Chinese source text.
    using Row = std::pair<std::string_view, std::string_view>;
    static std::span<const Row> Table();

    // Forgets the shared map, so that the next construction makes it again (tests and benchmarks).
    static void ResetForTest();
};

}  // namespace KVPublic::OlSdk::Plinth::Results
