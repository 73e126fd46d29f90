/*
 * Each operation appends one Call to `calls` and returns at once with its callback still unrun;
 * control goes back to the asking code only when a test calls Answer on that entry. Answer picks
 * the result class from the delegate type that was stored, so the signature of the operation
 * decides what its caller receives. TestLoader puts a new RecordingOrlan into the carrier each
 * time it is asked, so a recording begins empty with every build.
 */
#pragma once
// An account implementation for tests: RecordingOrlan, an OrlanBase that records every operation with its
// parameters and keeps its callback, so that a test answers it with any reply (Call::Answer); TestLoader
// installs one in place of the shipped implementation (OLImplGS::UseLoader<TestLoader>()).
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "accounts/plinth/BindResult.h"
#include "accounts/plinth/ComponentFactory.h"
#include "accounts/plinth/ConversionResult.h"
#include "accounts/plinth/GetMailInfoResult.h"
#include "accounts/plinth/OL.h"
#include "accounts/plinth/OLResult.h"
#include "accounts/plinth/OrlanBase.h"
#include "accounts/plinth/OrlanGameObject.h"
#include "accounts/plinth/ResultContainer.h"
#include "accounts/plinth/gameserver/GameServerFactory.h"
#include "accounts/plinth/gameserver/IGameServerAPI.h"
#include "engine/text/Json.h"

namespace accountflowtest {

using namespace KVPublic::OlSdk::Plinth;
using GameServer::GameServerFactory;
using GameServer::IGameServerAPI;

// One operation the implementation was asked for.
struct Call {
    std::string op;
    // Null, not an empty object, for RequestImgCode, which takes no parameters.
    engine::Json scope;  // the parameter map as received (for API: the text map as an object)
    std::string path;    // API only
    // The alternative is fixed by the delegate type the operation was called with, and Answer
    // dispatches on it.
    std::variant<OrlanDelegate<IOLResult>, OrlanDelegate<IConversionResult>, OrlanDelegate<IBindResult>,
                 OrlanDelegate<IGetMailInfoResult>>
        callback;

    // Answers with a reply of `json` as the result kind of the operation.
    void Answer(const std::string& json) const {
        const ResultContainer reply(json);
        std::visit(
            [&](const auto& cb) {
                using Cb = std::decay_t<decltype(cb)>;
                // An operation may be asked for without a callback; it is still recorded, and
                // answering it does nothing.
                if (!cb) return;
                // The last branch serves IOLResult. A further delegate type in the variant needs a
                // branch of its own before it, or it would be handed an OLResult.
                if constexpr (std::is_same_v<Cb, OrlanDelegate<IConversionResult>>)
                    cb(std::make_shared<ConversionResult>(reply));
                else if constexpr (std::is_same_v<Cb, OrlanDelegate<IBindResult>>)
                    cb(std::make_shared<BindResult>(reply));
                else if constexpr (std::is_same_v<Cb, OrlanDelegate<IGetMailInfoResult>>)
                    cb(std::make_shared<GetMailInfoResult>(reply));
                else
                    cb(std::make_shared<OLResult>(reply));
            },
            callback);
    }
};

class RecordingOrlan : public OrlanBase {
public:
    // The transport is read once, here, so a game server registered later does not show in this
    // object.
    RecordingOrlan() : transport(GameServerFactory::GameServer()) {}

    // The HTTP method is not recorded. A key without a value is kept as null instead of being left
    // out, so {a: "1", b: none} is recorded as {"a":"1","b":null} and a test can tell it from a
    // missing key.
    void API(std::string_view path, HttpMethod, TextMap scope, OrlanDelegate<IOLResult> cb) override {
        engine::Json map = engine::Json::object();
        for (auto& [key, value] : scope)
            map[key] = value ? engine::Json(*value) : engine::Json(nullptr);
        calls.push_back({"API", std::move(map), std::string(path), std::move(cb)});
    }
    void RequestSMSCode(engine::Json s, OrlanDelegate<IOLResult> cb) override {
        Add("RequestSMSCode", s, cb);
    }
    void RequestVoiceCode(engine::Json s, OrlanDelegate<IOLResult> cb) override {
        Add("RequestVoiceCode", s, cb);
    }
    void RequestImgCode(OrlanDelegate<IOLResult> cb) override { Add("RequestImgCode", nullptr, cb); }
    void ResendActivateMail(engine::Json s, OrlanDelegate<IOLResult> cb) override {
        Add("ResendActivateMail", s, cb);
    }
    void RequestResettingMethod(engine::Json s, OrlanDelegate<IOLResult> cb) override {
        Add("RequestResettingMethod", s, cb);
    }
    void RequestModifyPasswordByMobile(engine::Json s, OrlanDelegate<IOLResult> cb) override {
        Add("RequestModifyPasswordByMobile", s, cb);
    }
    void MailAccountBindPhone(engine::Json s, OrlanDelegate<IOLResult> cb) override {
        Add("MailAccountBindPhone", s, cb);
    }
    void CheckAccountState(engine::Json s, OrlanDelegate<IOLResult> cb) override {
        Add("CheckAccountState", s, cb);
    }
    void ResetOrlanPasswordWithMail(engine::Json s, OrlanDelegate<IOLResult> cb) override {
        Add("ResetOrlanPasswordWithMail", s, cb);
    }
    void CheckSms(engine::Json s, OrlanDelegate<IOLResult> cb) override { Add("CheckSms", s, cb); }
    // The delegate type makes Answer build a ConversionResult for this operation.
    void ConvertOrlanToMobile(engine::Json s, OrlanDelegate<IConversionResult> cb) override {
        Add("ConvertOrlanToMobile", s, cb);
    }
    // Answered with a BindResult. The recorded name has the method's exact spelling, so a test
    // must look for this string as it stands.
    void BindOrlanToCurMoible(engine::Json s, OrlanDelegate<IBindResult> cb) override {
        Add("BindOrlanToCurMoible", s, cb);
    }
    void RecheckOrlanPassword(engine::Json s, OrlanDelegate<IOLResult> cb) override {
        Add("RecheckOrlanPassword", s, cb);
    }
    void SignUpAndBindMail(engine::Json s, OrlanDelegate<IOLResult> cb) override {
        Add("SignUpAndBindMail", s, cb);
    }
    // Answered with a GetMailInfoResult.
    void RequestMailInfo(engine::Json s, OrlanDelegate<IGetMailInfoResult> cb) override {
        Add("RequestMailInfo", s, cb);
    }
    void RequestSwitchAccount(engine::Json s, OrlanDelegate<IOLResult> cb) override {
        Add("RequestSwitchAccount", s, cb);
    }

    // The transport registered when the implementation was built.
    std::shared_ptr<IGameServerAPI> transport;
    // In the order the operations were asked for; answering an entry does not remove it.
    std::vector<Call> calls;

private:
    // Cb is deduced from the argument so that the delegate keeps its result type on its way into
    // the variant. API records by itself because it alone has a path.
    template <class Cb>
    void Add(const char* op, engine::Json scope, Cb cb) {
        calls.push_back({op, std::move(scope), "", std::move(cb)});
    }
};

// Adds nothing to its base, but gives the component lookup in TestLoader a type of its own.
class TestOrlanGameObject : public OrlanGameObject {};

class TestLoader : public OL::CompiledOrlanLoader {
public:
    // Counts builds over the whole process and is not reset here, so a test should compare it with
    // the value it had before.
    static inline int built = 0;
    OrlanGameObject* OLGameObject() override {
        // AddNew reuses a carrier that exists already and adds one only when there is none.
        auto* carrier =
            ComponentFactory::GetComponent<TestOrlanGameObject>(ComponentFactory::IfNotExist::AddNew);
        // Replaces the implementation even on a reused carrier, so calls recorded by an earlier
        // one are not found in the new one.
        carrier->Orlan = std::make_shared<RecordingOrlan>();
        ++built;
        return carrier;
    }
};

}  // namespace accountflowtest
