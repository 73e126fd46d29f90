#pragma once
// KVPublic::KGW::KGWManager: the component on the receiver object "KgwProxy". The access-gateway library's
// callbacks leave their texts in KgwHandOver's slots (never in this object: they may come from the library's
// thread); every frame the manager takes each waiting text, parses it on the main thread and calls the
// callback waiting for it. While a manager lives the slots accept texts.
#include <functional>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "net/kgw/KgwDelayInfo.h"
#include "net/kgw/KgwInfo.h"

namespace KVPublic::KGW {

class KGWManager : public engine::Component {
public:
    std::function<void(const KgwInfo&)> AccessTokenCB;
    // Called with no result when the speed test failed.
    std::function<void(const std::optional<KgwDelayInfo>&)> AccessDelayCB;
    KgwInfo Info;  // the last token result; a failed one at creation

    // "type|result|payload": a token answer (type 2, result 0) or a failure.
    void GetAccessTokenCB(const std::string& data);
    // The library's speed-test answer.
    void GetAccessDelayCB(const std::string& data);

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroyed() override;
};

}  // namespace KVPublic::KGW
