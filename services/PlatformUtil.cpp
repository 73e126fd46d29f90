#include "services/PlatformUtil.h"

#include <chrono>
#include <memory>

#include "engine/crypto/Crypto.h"
#include "engine/http/WebRequest.h"
#include "engine/text/Text.h"
#include "framework/sdk/Log.h"

namespace KVPublic::GamePlatform {

std::string PlatformUtil::GetMD5(std::string_view content) {
    return engine::text::HexLower(engine::crypto::Md5(engine::AsBytes(content)));
}

engine::Routine PlatformUtil::GetPostHttpResponse(std::string url, std::string postData, int timeOut) {
    // The request lives in the routine's frame: ending the routine in any way disposes of it.
    std::shared_ptr<engine::WebRequest> www =
        engine::WebRequest::PostRaw(url, engine::ToBytes(postData), "application/json");
    www->Timeout(timeOut);
    www->Send();
    engine::WebRequest* request = www.get();
    // A named awaitable with a plain capture (see HttpClient::Run).
    engine::Until finished{[request] { return request->IsDone(); }};
    co_await finished;
    if (www->IsNetworkError())
        KVPublic::Log::Warning("GetPostHttpResponse {0}error={1}", url, www->Error());
    else if (www->ResponseCode() != 200)
        KVPublic::Log::Warning("GetPostHttpResponse {0}responseCode={1}", url, www->ResponseCode());
}

engine::clock::LocalTime PlatformUtil::TimeFromGreenwich(int64_t seconds) {
    return engine::clock::ToLocal(seconds);
}

int64_t PlatformUtil::WallSeconds(const engine::clock::LocalTime& t) {
    using namespace std::chrono;
    const sys_days day =
        year{t.year} / month{static_cast<unsigned>(t.month)} / std::chrono::day{static_cast<unsigned>(t.day)};
    return int64_t{day.time_since_epoch().count()} * 86400 + int64_t{t.hour} * 3600 + int64_t{t.minute} * 60 +
           t.second;
}

int32_t PlatformUtil::TimeToGreenwich(const engine::clock::LocalTime& dtIn) {
    const int64_t count = WallSeconds(dtIn) - WallSeconds(engine::clock::ToLocal(int64_t{0}));
    // The low 32 bits: the same int as the count until 2038, readable as unsigned after it.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(count)));
}

}  // namespace KVPublic::GamePlatform
