// The verification-code and cooldown widgets on their own, on the widget bench, against an account
// implementation that records each request and is answered by the test: the get-code button's rules and its
// 60-second look, the did-not-get-the-SMS button's voice code, the resend-mail button and the send button.
// Frames are 1/64 s; a reply handed over between frames is "frame R", the next step R + 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/domain/DomainManager.h"
#include "accounts/olsdk/OLAccountSystem.h"
#include "accounts/olsdk/OLDelegate.h"
#include "accounts/plinth/Utilities.h"
#include "accounts/plinth/gameserver/GSOrlanLoader.h"
#include "accountui/i18n/UguiTextTranslator.h"
#include "accountui/tests/WidgetFixture.h"
#include "accountui/ui/DialogRemindConfirm.h"
#include "accountui/widgets/ButtonNoGetSMS.h"
#include "accountui/widgets/ButtonRequestSMSCode.h"
#include "accountui/widgets/ButtonResendEmail.h"
#include "accountui/widgets/ButtonSend.h"
#include "accountui/widgets/RemindConfirmPanelVocieVerification.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "testkit/accounts/RecordingOrlan.h"

namespace {

using namespace accountuitest;
using namespace KVPublic::OlSdk::Plinth::UI::Common;
using accountflowtest::RecordingOrlan;
using KVPublic::OlSdk::OLAccountSystem;

// Records the triggers a button's state machine receives.
class TriggerRecorder : public engine::Component {
public:
    // Triggers are kept in order of arrival, so back() is the one received last. It may be read
    // only after at least one trigger has come in.
    std::vector<std::string> triggers;

protected:
    void OnCreate() override {
        // The recorder hears only messages sent to the object it sits on, so a test adds it to the
        // button itself, and does so before the step whose triggers it wants to read.
        OnMessage("SetTrigger", [this](const std::string& t) { triggers.push_back(t); });
    }
};

class CodeWidgets : public WidgetTest {
protected:
    // The test loader is chosen before Init so that the account system works on the recording
    // implementation, which Impl() relies on. The widget pointers are fetched last, after one
    // frame has run on the bench.
    void SetUp() override {
        WidgetTest::SetUp();
        OLImplGS::UseLoader<accountflowtest::TestLoader>();
        OLAccountSystem::SetDomain(nullptr);
        OLAccountSystem::Init(
            "G01", [](const std::string&, const std::string&) {}, OLAccountSystem::MainlandReview());
        ui->Step();
        getCode = Get<ButtonRequestSMSCode>("ButtonGetCode");
        noGetSms = Get<ButtonNoGetSMS>("ButtonNoGetSMS");
        resend = Get<ButtonResendEmail>("ButtonResend");
    }
    // The loader, account system, delegate and current domain are static state that outlives a
    // test, so each is put back here; otherwise the next test would start with this one's. The
    // base fixture goes down last, the reverse of SetUp.
    void TearDown() override {
        OLImplGS::UseLoader<KVPublic::OlSdk::Plinth::GameServer::GSOrlanLoader>();
        OLAccountSystem::ResetForTest();
        KVPublic::OlSdk::OLDelegate::ResetForTest();
        KVPublic::DataCenter::Domain::DomainManager::currentDomain.reset();
        WidgetTest::TearDown();
    }
    // The cast is to a reference, so it throws std::bad_cast instead of giving null when the
    // active implementation is not the recording one.
    static RecordingOrlan& Impl() { return dynamic_cast<RecordingOrlan&>(OL::OrlanImpl()); }
    // The requests made so far, and the last one's parameters.
    size_t Requests() const { return Impl().calls.size(); }
    // At least one request must have been made, as back() on an empty list is undefined. The
    // reference points into the list, so fetch it again after each new request instead of keeping
    // it.
    const accountflowtest::Call& Last() const { return Impl().calls.back(); }

    // With the default scene the request is expected to carry useAction -1, and this form of Reg,
    // which has no area codes, useMore false. The known number is what a masked entry in the phone
    // field stands for.
    void RegMainland(std::string known = "", UseScene scene = UseScene::Other) {
        getCode->Reg(
            Field("InputFieldPhone"), std::move(known),
            [this](const std::string& key) { keys.push_back(key); }, [this] { ++ended; }, scene);
        getCode->Open();
    }
    // The area-code list selects the overseas form of Reg, whose requests carry useMore true; the
    // default scene here gives useAction 0. Both helpers feed the same keys and ended members, so
    // a test may call one after the other.
    void RegOverseas(UseScene scene = UseScene::Reg_Acct) {
        getCode->Reg(
            AreaCodes(), Field("InputFieldPhone"), "",
            [this](const std::string& key) { keys.push_back(key); }, [this] { ++ended; }, scene);
        getCode->Open();
    }
    std::string CodeLabel() const { return driver->Text("Bench/ButtonGetCode"); }
    engine::Color LabelColour(std::string_view path) const {
        return bench->Find(path)->GetComponentInChildren<engine::ui::Text>(true)->color;
    }
    // Types the phone, presses get-code and answers the request with `reply`.
    void RequestCode(const std::string& phone, const std::string& reply) {
        // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, without which they would go on with no request
        // to look at.
        ASSERT_TRUE(driver->Type("Bench/InputFieldPhone", phone));
        const size_t before = Requests();
        ASSERT_TRUE(driver->Click("Bench/ButtonGetCode")) << driver->Why();
        ASSERT_EQ(Requests(), before + 1);
        Last().Answer(reply);
    }

    ButtonRequestSMSCode* getCode = nullptr;
    ButtonNoGetSMS* noGetSms = nullptr;
    ButtonResendEmail* resend = nullptr;
    // An accepted reply without a usable key still adds an entry, the empty string. An empty list
    // therefore means the callback never ran, which is not the same as a list holding "".
    std::vector<std::string> keys;
    int ended = 0;
};

TEST_F(CodeWidgets, MainlandCodeCoolsDownForSixtySecondsAfterTheServiceAccepts) {
    RegMainland();
    ASSERT_NO_FATAL_FAILURE(RequestCode("13812345678", R"({"code":0,"data":{"smskey":"K1"}})"));
    EXPECT_EQ(Last().op, "RequestSMSCode");
    EXPECT_EQ(Last().scope["phone"], "13812345678");
    EXPECT_EQ(Last().scope["useMore"], false);
    EXPECT_EQ(Last().scope["useAction"], -1);
    EXPECT_EQ(keys, std::vector<std::string>{"K1"});
    EXPECT_EQ(ui->Toast(), "短信已发送成功, 请注意查收");
    EXPECT_EQ(CodeLabel(), "已发送");
    EXPECT_EQ(LabelColour("ButtonGetCode"), (engine::Color{131 / 255.f, 131 / 255.f, 131 / 255.f, 1}));
    // A click on a button that is not interactable is reported as false by the driver, and the
    // request count on the next line shows that nothing went out either.
    EXPECT_FALSE(driver->Click("Bench/ButtonGetCode"));
    EXPECT_EQ(Requests(), 1u);

    // Frame by frame from the reply: the label at the frames where it changes.
    const std::vector<std::pair<int, std::string>> timeline = {
        {1, "59秒后重试"},   {64, "59秒后重试"},  {65, "58秒后重试"},   {3776, "1秒后重试"},
        {3777, "0秒后重试"}, {3839, "0秒后重试"}, {3840, "获取验证码"},
    };
    // The label shows the whole seconds left, rounded down. After 64 frames exactly 59 s remain
    // and it reads 59; frame 65 leaves 58 63/64 s and reads 58. Frame 3839 still has 1/64 s and
    // reads 0, and frame 3840 (60 x 64) ends the cooldown. As 1/64 is exact in binary, no rounding
    // error shifts these frames.
    int frame = 0;
    for (const auto& [at, label] : timeline) {
        // The timeline holds frames counted from the reply, so only the difference to the previous
        // entry is stepped. Entries must stay in ascending order.
        ui->Step(at - frame);
        frame = at;
        EXPECT_EQ(CodeLabel(), label) << "frame " << at;
        EXPECT_EQ(getCode->CooldownEnded(), at == 3840) << "frame " << at;
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(LabelColour("ButtonGetCode"), (engine::Color{217 / 255.f, 60 / 255.f, 47 / 255.f, 1}));
    EXPECT_TRUE(driver->Interactable("Bench/ButtonGetCode"));
    // The did-not-get-the-SMS button shows once the first cooldown has run out.
    noGetSms->Reg(Field("InputFieldPhone"), "", getCode);
    noGetSms->Open();
    EXPECT_TRUE(bench->Find("ButtonNoGetSMS")->ActiveSelf());
}

TEST_F(CodeWidgets, RefusedOrUnreadableRepliesStartNoCooldown) {
    RegMainland();
    struct Case {
        std::string reply, toast, key;
    };
    // Only a numeric code 0 counts as accepted. The text "0" and a missing code are both treated
    // as an unreadable reply and give the network message, while the numeric refusal 10232 has a
    // message of its own.
    const std::vector<Case> cases = {
        {R"({"code":10232})", "获取验证码过于频繁，请稍后再试", ""},
        {R"({"code":"0"})", "请检查网络连接", ""},
        {R"({"data":{"smskey":"K"}})", "请检查网络连接", ""},
    };
    // The rows share one button and need no waiting in between, because a refusal leaves it ready
    // for the next press. A cooldown started by mistake would also make the next row's click fail.
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(RequestCode("13812345678", c.reply));
        EXPECT_EQ(ui->Toast(), c.toast) << c.reply;
        EXPECT_EQ(CodeLabel(), "获取验证码") << c.reply;
        EXPECT_TRUE(keys.empty()) << c.reply;
        EXPECT_TRUE(driver->Interactable("Bench/ButtonGetCode")) << c.reply;
    }
    // Accepted without data or with a key that is no text: the key is "".
    ASSERT_NO_FATAL_FAILURE(RequestCode("13812345678", R"({"code":0,"data":{"smskey":5}})"));
    EXPECT_EQ(keys, std::vector<std::string>{""});
    EXPECT_EQ(CodeLabel(), "已发送");
}

// The typed text is trimmed first, then compared with the masked form of the known number, then
// checked as a phone number; two blanks therefore count as nothing typed.
TEST_F(CodeWidgets, MainlandNumberRules) {
    RegMainland("13812345678");
    struct Case {
        std::string typed, phone, toast;  // phone "" for no request
    };
    // 12812345678 has eleven digits and is still refused, so length alone does not decide. The
    // masked row sends the full known number given to RegMainland, and the last row sends its
    // number without the blanks around it.
    const std::vector<Case> cases = {
        {"  ", "", "请输入手机号"},
        {"12812345678", "", "请输入正确的手机号"},
        {"abc", "", "请输入正确的手机号"},
        {KVPublic::OlSdk::Plinth::Utilities::EncodeOrlanAccount("13812345678"), "13812345678", ""},
        {" 13900001111 ", "13900001111", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(driver->Type("Bench/InputFieldPhone", c.typed));
        // The two accepted rows are never answered, and the second of them can still be pressed
        // and sent: a pending request does not block the button, only an accepted reply does.
        const size_t before = Requests();
        ASSERT_TRUE(driver->Click("Bench/ButtonGetCode"));
        if (c.phone.empty()) {
            EXPECT_EQ(Requests(), before) << c.typed;
            EXPECT_EQ(ui->Toast(), c.toast) << c.typed;
        } else {
            ASSERT_EQ(Requests(), before + 1) << c.typed;
            EXPECT_EQ(Last().scope["phone"], c.phone) << c.typed;
        }
    }
}

TEST_F(CodeWidgets, OverseasNumberRules) {
    RegOverseas();
    struct Case {
        std::string region, typed, phone, toast;  // phone "" for no request
    };
    // For R886 and R852 the region's digits with a 0 in front precede the number: R886 with
    // 912345678 becomes 0886912345678. R86 adds no prefix, and 912345678, which is accepted under
    // R886, is refused there.
    const std::vector<Case> cases = {
        {"R886", "912345678", "0886912345678", ""}, {"R852", "51234567", "085251234567", ""},
        {"R86", "13812345678", "13812345678", ""},  {"R86", "912345678", "", "请输入正确的手机号"},
        {"R886", "12", "", "请输入正确的手机号"},   {"R1", "2025550100", "", "请输入手机号"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(driver->Choose("Bench/DropdownAreaCode", c.region));
        ASSERT_TRUE(driver->Type("Bench/InputFieldPhone", c.typed));
        const size_t before = Requests();
        ASSERT_TRUE(driver->Click("Bench/ButtonGetCode"));
        if (c.phone.empty()) {
            EXPECT_EQ(Requests(), before) << c.region << " " << c.typed;
            EXPECT_EQ(ui->Toast(), c.toast) << c.region << " " << c.typed;
            continue;
        }
        ASSERT_EQ(Requests(), before + 1) << c.region << " " << c.typed;
        EXPECT_EQ(Last().scope["phone"], c.phone);
        EXPECT_EQ(Last().scope["useMore"], true);
        EXPECT_EQ(Last().scope["useAction"], 0);
    }
    // The last three rows send nothing, so Last() is still the R86 request for 13812345678, and
    // its reply is what starts the cooldown.
    Last().Answer(R"({"code":0,"data":{"smskey":"K2"}})");
    EXPECT_EQ(ui->Toast(), "短信已发送成功, 请注意查收");
    EXPECT_EQ(CodeLabel(), "已发送");
}

TEST_F(CodeWidgets, ASecondRegKeepsTheRunningCooldown) {
    RegMainland();
    ASSERT_NO_FATAL_FAILURE(RequestCode("13812345678", R"({"code":0})"));
    ui->Advance(20);
    // Registering again swaps the field rules and callbacks but must not reset the ticker: 20 s
    // have passed, so 40 s are left and the button stays locked after Open.
    RegOverseas();
    getCode->Open();
    EXPECT_EQ(CodeLabel(), "40秒后重试");
    EXPECT_FALSE(driver->Interactable("Bench/ButtonGetCode"));
    // 20 s and 40 s make up the full 60 s. Both Regs count into the same member, so a value of 1
    // means that one end action ran, not two.
    ui->Advance(40);
    EXPECT_EQ(CodeLabel(), "获取验证码");
    EXPECT_EQ(ended, 1);  // the action of the second Reg
}

TEST_F(CodeWidgets, VoiceCodeAfterTheFirstCooldown) {
    RegMainland();
    noGetSms->Reg(Field("InputFieldPhone"), "", getCode);
    noGetSms->Open();
    EXPECT_FALSE(bench->Find("ButtonNoGetSMS")->ActiveSelf());
    ASSERT_NO_FATAL_FAILURE(RequestCode("13812345678", R"({"code":0})"));
    ui->Advance(60);
    // Visibility is decided when Open runs, so the button has to be opened again after the
    // cooldown has ended. It was hidden at the first Open because no cooldown had run out yet.
    noGetSms->Open();
    ASSERT_TRUE(bench->Find("ButtonNoGetSMS")->ActiveSelf());

    // While a second cooldown runs, the voice button says how long to wait.
    ASSERT_NO_FATAL_FAILURE(RequestCode("13812345678", R"({"code":0})"));
    // 60 - 10.5 leaves 49.5 s, which the toast rounds down to 49. The half second keeps the check
    // away from a whole-second boundary. The later 50 s bring the total to 60.5 s, past the end.
    ui->Advance(10.5);
    ASSERT_TRUE(driver->Click("Bench/ButtonNoGetSMS"));
    EXPECT_EQ(ui->Toast(), "验证码已发送, 49秒后可重试");
    ui->Advance(50);

    // Then it asks first; a refused voice code leaves the question open, an accepted one closes it and cools
    // the get-code button down.
    const size_t before = Requests();
    ASSERT_TRUE(driver->Click("Bench/ButtonNoGetSMS"));
    auto* question = OLUIManager::GetDialog<DialogRemindConfirm>();
    ASSERT_TRUE(question->Owner().ActiveSelf());
    EXPECT_TRUE(question->Owner()
                    .GetComponentInChildren<RemindConfirmPanelVocieVerification>(true)
                    ->Owner()
                    .ActiveSelf());
    EXPECT_EQ(ui->Label("DialogRemindConfirm/PanelRemind/ButtonConfirm"), "确 认");
    EXPECT_EQ(ui->Label("DialogRemindConfirm/PanelRemind/ButtonCancel"), "取 消");
    ui->Step();  // the confirm button without a countdown takes one frame
    ASSERT_TRUE(ui->Click("DialogRemindConfirm/PanelRemind/ButtonConfirm")) << ui->Why();
    ASSERT_EQ(Requests(), before + 1);
    EXPECT_EQ(Last().op, "RequestVoiceCode");
    EXPECT_EQ(Last().scope["phone"], "13812345678");
    Last().Answer(R"({"code":10232})");
    EXPECT_TRUE(question->Owner().ActiveSelf());
    // The refused reply left the same question open with its confirm button usable, so this click
    // sends a second voice request, and Last() on the next line is that new one.
    ASSERT_TRUE(ui->Click("DialogRemindConfirm/PanelRemind/ButtonConfirm")) << ui->Why();
    Last().Answer(R"({"code":0})");
    EXPECT_EQ(ui->Toast(), "语音短信已发送成功, 请注意查收");
    EXPECT_FALSE(question->Owner().ActiveSelf());
    EXPECT_EQ(CodeLabel(), "已发送");
}

TEST_F(CodeWidgets, VoiceCodeNumberRules) {
    RegMainland("13812345678");
    noGetSms->Reg(Field("InputFieldPhone"), "13812345678", getCode);
    for (const auto& [typed, toast] : std::vector<std::pair<std::string, std::string>>{
             {"", "请输入手机号"}, {"abc", "请输入正确的手机号"}}) {
        Field("InputFieldPhone")->Text(typed);
        // The click handler is called directly: no cooldown has run out in this test, so the
        // button would not be on show to be clicked.
        noGetSms->OnBtnNoGetSMSClick();
        EXPECT_EQ(ui->Toast(), toast) << typed;
    }
    // The masked known number asks for the known number.
    Field("InputFieldPhone")->Text(KVPublic::OlSdk::Plinth::Utilities::EncodeOrlanAccount("13812345678"));
    noGetSms->OnBtnNoGetSMSClick();
    ui->Step();  // the confirm button without a countdown takes one frame
    ASSERT_TRUE(ui->Click("DialogRemindConfirm/PanelRemind/ButtonConfirm")) << ui->Why();
    EXPECT_EQ(Last().scope["phone"], "13812345678");
}

TEST_F(CodeWidgets, ResendMail) {
    // The recorder goes on before Reg and stays for the whole test, so the last trigger can be
    // read both when the button locks and when it is released.
    auto* recorder = bench->Find("ButtonResend")->AddComponent<TriggerRecorder>();
    resend->Reg(Field("InputFieldMail"));
    struct Case {
        std::string typed, toast;
    };
    for (const Case& c : std::vector<Case>{{" ", "请输入邮箱"}, {"abc", "请输入正确帐号"}}) {
        ASSERT_TRUE(driver->Type("Bench/InputFieldMail", c.typed));
        ASSERT_TRUE(driver->Click("Bench/ButtonResend"));
        EXPECT_EQ(ui->Toast(), c.toast);
        EXPECT_EQ(Requests(), 0u);
    }
    ASSERT_TRUE(driver->Type("Bench/InputFieldMail", " abcdefg@x.com "));
    ASSERT_TRUE(driver->Click("Bench/ButtonResend"));
    EXPECT_EQ(Last().op, "ResendActivateMail");
    EXPECT_EQ(Last().scope["acct"], "abcdefg@x.com");
    Last().Answer(R"({"code":10353})");
    EXPECT_EQ(ui->Toast(), "该邮箱帐号未注册或已激活成功");
    EXPECT_TRUE(driver->Interactable("Bench/ButtonResend"));

    // The refusal started no cooldown, so the same address can be sent again at once, without
    // retyping or waiting.
    ASSERT_TRUE(driver->Click("Bench/ButtonResend"));
    Last().Answer(R"({"code":0})");
    EXPECT_EQ(ui->Toast(), "邮件发送成功，请注意查收");
    EXPECT_EQ(driver->Text("Bench/ButtonResend"), "已发送");
    EXPECT_FALSE(driver->Interactable("Bench/ButtonResend"));
    EXPECT_EQ(recorder->triggers.back(), "Disabled");
    // The sent label lasts only until the next frame, when the ticker falls to 59 63/64 s and the
    // countdown text takes over. Advancing a further 60 s therefore ends one frame beyond the
    // cooldown.
    ui->Step();
    EXPECT_EQ(driver->Text("Bench/ButtonResend"), "59秒后可重试");
    ui->Advance(60);
    EXPECT_EQ(driver->Text("Bench/ButtonResend"), "重新发送");
    EXPECT_TRUE(driver->Interactable("Bench/ButtonResend"));
    EXPECT_EQ(recorder->triggers.back(), "Normal");
}

TEST_F(CodeWidgets, ACooldownEndTranslatesATranslatedLabelAgain) {
    // The label was taken untranslated at Reg; the end of the cooldown shows the translation of its key.
    bench->Find("ButtonResend/Label")->AddComponent<KVPublic::OlSdk::I18N::UguiTextTranslator>();
    resend->Reg(Field("InputFieldMail"));
    ASSERT_TRUE(driver->Type("Bench/InputFieldMail", "abcdefg@x.com"));
    ASSERT_TRUE(driver->Click("Bench/ButtonResend"));
    Last().Answer(R"({"code":0})");
    // The language changes while the cooldown runs. Putting back the text saved at Reg would show
    // it without the marks, so the brackets prove that the label was translated afresh at the end.
    ui->Host().lan = AccountHost::Lan::Marked;
    ui->Advance(60);
    EXPECT_EQ(driver->Text("Bench/ButtonResend"), "⟦重新发送⟧");
}

TEST_F(CodeWidgets, SendButtonKeepsOnlyItsCooldown) {
    auto* send = bench->Find("ButtonEmpty")->AddComponent<ButtonSend>();
    std::function<void()> start;
    // The trigger receives the function that starts the cooldown and only stores it here. Until
    // the click has happened start is empty, and calling it would throw std::bad_function_call.
    send->Reg([&](std::function<void()> s) { start = std::move(s); });
    ASSERT_TRUE(driver->Click("Bench/ButtonEmpty"));
    EXPECT_EQ(send->GetTicker(), 0.f);  // the trigger decides when it starts
    start();
    EXPECT_EQ(send->GetTicker(), 60.f);
    ui->Advance(30);
    EXPECT_EQ(send->GetTicker(), 30.f);
    // The label keeps its bench text halfway through the cooldown: unlike the get-code and resend
    // buttons, this one writes no countdown.
    EXPECT_EQ(driver->Text("Bench/ButtonEmpty"), "x");
    ui->Advance(30);
    EXPECT_EQ(send->GetTicker(), 0.f);
}

TEST_F(CodeWidgets, AReplyAfterTheButtonIsGoneIsDropped) {
    RegMainland();
    ASSERT_TRUE(driver->Type("Bench/InputFieldPhone", "13812345678"));
    ASSERT_TRUE(driver->Click("Bench/ButtonGetCode"));
    // The count is taken while the request is pending, so the drop by one after the bench is
    // destroyed shows that the button's per-frame action does not outlive it.
    const size_t actions = OLUIManager::UpdateActionCount();
    engine::DestroyImmediate(bench);
    // The destroyed bench must not stay in the fixture's pointer, as TearDown still runs after
    // this. The widget pointers taken in SetUp are dead from here on too.
    bench = nullptr;
    EXPECT_EQ(OLUIManager::UpdateActionCount(), actions - 1);
    // The request outlives its button, so a reply can still arrive. It must reach neither the key
    // callback nor the toast.
    Last().Answer(R"({"code":0,"data":{"smskey":"K1"}})");
    ui->Step();
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(ui->Toast());
}

}  // namespace
