#pragma once
// KVPublic::Purchasing::MyCard::RegisterErrorPrompt: the MyCard channel registers no prompt texts of its own;
// Init only makes sure the payment's prompt registry exists (the server's refusals are its texts).
namespace KVPublic::Purchasing::MyCard {

class RegisterErrorPrompt {
public:
    static void Init();
};

}  // namespace KVPublic::Purchasing::MyCard
