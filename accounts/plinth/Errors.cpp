/*
 * Holds the code table and the single map built from it, which every Errors instance points to.
 * Constructing an Errors goes through MakeShared, which fills the map on the first call, and
 * ParseErrorCode gives a pending translation another chance before the base class looks the code
 * up. Shared carries the map together with the flag that says whether its texts are final, so the
 * two must change together.
 */
#include "accounts/plinth/Errors.h"

#include <array>

#include "framework/sdk/IPubInterface.h"
#include "framework/sdk/PubInterfaceMgr.h"

namespace KVPublic::OlSdk::Plinth::Results {

namespace {

// Several codes share a text (n1001 and g1001, d1, d65535 and d10321, ...): each row stands on its own.
constexpr std::array<Errors::Row, 82> kTable{{
    {"w1001", "请输入手机号"},
    {"w1002", "请输入正确的手机号"},
    {"w1003", "该手机号已被注册，请直接登录"},
    {"w2001", "请输入你的邮箱"},
    {"w2002", "请输入正确的帐号"},
    {"w2003", "7315邮箱用户可直接登录"},
    {"w2004", "7315邮箱无需验证，可直接登录游戏"},
    {"w2005", "请到7315邮箱网页上注册7315邮箱帐号"},
    {"w3001", "请输入验证码"},
    {"w3002", "短信已发送成功, 请注意查收"},
    {"w4001", "请输入密码"},
    {"w4002", "请输入新密码"},
    {"w4004", "密码只能由6-16个的数字或字母组成"},
    {"w4005", "密码为6~16个字符"},
    {"w5001", "请输入帐号"},
    {"w5002", "你取消了Orlan授权登录"},
    {"n1001", "请检查网络连接"},
    {"g1001", "请检查网络连接"},
    {"o1001", "请稍候再操作"},
    {"d1", "帐号或密码错误"},
    {"d65535", "帐号或密码错误"},
    {"d13", "登录过于繁忙，请稍后再试"},
    {"d20", "参数错误"},
    {"d23", "Orlan帐号不存在"},
    {"d52", "帐号格式不正确"},
    {"d62", "该游戏进度已绑定Orlan帐号"},
    {"d99", "该帐号未激活"},
    {"d112", "该Orlan帐号处于申请绑定等待期，无法登录"},
    {"d123", "7315帐号暂未设置字母帐号，请先设置字母帐号"},
    {"d131", "Orlan帐号未绑定游戏帐号"},
    {"d141", "该帐号正在进行15天申请流程，不能用于登录或绑定"},
    {"d152", "无法绑定该帐号，请使用其他帐号进行绑定"},
    {"d195", "帐号处于风险状态，请修改密码"},
    {"d10000", "缺少必要参数"},
    {"d10001", "非法参数"},
    {"d10101", "验证码不正确"},
    {"d10102", "验证码已经过期，请重新输入"},
    {"d10103", "请输入验证码"},
    {"d10131", "验证码不正确"},
    {"d10132", "验证码已失效"},
    {"d10205", "手机号格式错误"},
    {"d10206", "验证码只能是字母或数字"},
    {"d10230", "黑名单号码"},
    {"d10232", "获取验证码过于频繁，请稍后再试"},
    {"d10233", "获取验证码过于频繁，请稍后再试"},
    {"d10234", "产品代号不在白名单"},
    {"d10300", "帐号不存在"},
    {"d10301", "该帐号已被注册, 请登录邮箱进行验证"},
    {"d10302", "帐号格式错误"},
    {"d10303", "该帐号已被注册，请直接登录"},
    {"d10304", "帐号被冻结"},
    {"d10305", "密码应由6-16个字母或数字组成"},
    {"d10320", "注册过于频繁，限制注册"},
    {"d10321", "帐号或密码错误"},
    {"d10323", "找回密码太过于频繁"},
    {"d10324", "获取帐号信息失败"},
    {"d10327", "新密码不能与旧密码相同"},
    {"d10350", "7315帐号请到7315邮箱操作"},
    {"d10353", "该邮箱帐号未注册或已激活成功"},
    {"d10354", "注册另外一个帐号或等待24小时后可重新注册该帐号"},
    {"d10355", "该类邮箱不支持注册，请选用其他邮箱"},
    {"d10356", "该帐号未绑定手机号"},
    {"d10357", "手机号与帐号不匹配"},
    {"d10360", "请使用7315邮箱帐号找回"},
    {"d10361", "帐号与手机已绑定"},
    {"d10363", "手机号已绑定3个帐号，不允许再绑定"},
    {"d10365", "未设置绑定邮箱和手机号码"},
    {"d10371", "该手机号已被注册，请直接登录"},
    {"d10520", "邮件未绑定qq"},
    {"d10521", "7315邮箱无需验证，可直接登录游戏"},
    {"d10522", "邮箱未设置绑定邮箱"},
    {"d111", "该帐号已绑定IOS平台游戏进度"},
    {"d115", "该帐号已绑定其他游戏进度"},
    {"d111115", "该帐号已绑定其他游戏进度"},
    {"d-1000", "失败"},
    {"d-99", "系统维护中"},
    {"d-98", "未知系统错误"},
    {"d-97", "IP没有权限"},
    {"d-96", "访问频率超限"},
    {"d-95", "网络异常_超时"},
    {"d-93", "签名验证失败"},
    {"d-91", "第三方系统内部错误"},
}};

// A null map means nothing is built yet. With a map, translated false means it still holds the
// source texts of kTable.
struct Shared {
    std::shared_ptr<ErrorsBase::Map> map;
    bool translated = false;
};

Shared& TheShared() {
    static Shared shared;
    return shared;
}

// Translates every text once an interface is registered; afterwards does nothing.
void TranslateIfPossible(Shared& shared) {
    if (shared.translated) return;
    IPubInterface* pub = PubInterfaceMgr::GetInstance().GetPubInterface();
    if (!pub) return;
    // The map was filled from this same table, so find always hits and needs no end test. Only the
    // values are replaced, in place, so the instances that share the map see the new texts without
    // being told.
    for (const auto& [code, source] : kTable)
        shared.map->find(std::string(code))->second = pub->GetLan(source);
    // Set after the loop, so an exception out of GetLan leaves the flag false and the next look-up
    // starts the table again.
    shared.translated = true;
}

// Hands the map out as pointer to const: instances can only read it, and writing stays with the
// functions here that hold Shared.
std::shared_ptr<const ErrorsBase::Map> MakeShared() {
    Shared& shared = TheShared();
    if (!shared.map) {
        // Translated at once when an interface is registered; the source texts otherwise.
        IPubInterface* pub = PubInterfaceMgr::GetInstance().GetPubInterface();
        shared.map = std::make_shared<ErrorsBase::Map>();
        shared.map->reserve(kTable.size());
        for (const auto& [code, source] : kTable)
            shared.map->emplace(code, pub ? pub->GetLan(source) : std::string(source));
        // With an interface present the texts just stored are final, and the call below returns at
        // once instead of asking GetLan for all 82 rows a second time.
        shared.translated = pub != nullptr;
    }
    // Matters for a later construction: the map may exist with source texts while an interface has
    // been registered since.
    TranslateIfPossible(shared);
    return shared.map;
}

}  // namespace

Errors::Errors() : ErrorsBase(MakeShared()) {}

std::string Errors::ParseErrorCode(std::string_view errorCode) const {
    // The instance holds the shared map itself, so translating it in place reaches every instance.
    Shared& shared = TheShared();
    // Compares addresses, not contents. After ResetForTest the shared map is null while an older
    // Errors still owns its former map; the test keeps that instance from translating through the
    // null pointer. In the normal case, "w3001" asked before an interface exists gives the source
    // text, and the first look-up after registration translates all rows and gives the translated
    // one.
    if (shared.map == errors) TranslateIfPossible(shared);
    return ErrorsBase::ParseErrorCode(errorCode);
}

std::span<const Errors::Row> Errors::Table() {
    return kTable;
}

void Errors::ResetForTest() {
    // Drops only this reference to the map; Errors objects still alive keep theirs, with the texts
    // as they stand.
    TheShared() = Shared{};
}

}  // namespace KVPublic::OlSdk::Plinth::Results
