/*
 * Asks for the shared prompt registry once and discards the returned instance.
 */
#include "payment/mycard/RegisterErrorPrompt.h"

#include "payment/public/ErrorPrompt.h"

namespace KVPublic::Purchasing::MyCard {

void RegisterErrorPrompt::Init() {
    Public::ErrorPrompt::GetInstance();
}

}  // namespace KVPublic::Purchasing::MyCard
