#pragma once
// A host interface for the account UI's tests: the stand-in host of the game-connection tests with the
// translation modes the account UI's texts are checked with. Key (the default) answers the key itself, as
// the host answers an untranslated text, so a toast shows its Chinese source or the error table's text;
// Marked answers "⟦key⟧", so a test sees that a text went through the translation; Empty answers "".
#include <string>
#include <string_view>

#include "testkit/framework/StandInPub.h"

namespace accountuitest {

class AccountHost : public nettest::StandInPub {
public:
    enum class Lan { Key, Marked, Empty };
    Lan lan = Lan::Key;

    std::string GetLan(std::string_view key) override {
        switch (lan) {
            case Lan::Key:
                return std::string(key);
            case Lan::Marked:
                return "⟦" + std::string(key) + "⟧";
            case Lan::Empty:
                return {};
        }
        return {};
    }
};

}  // namespace accountuitest
