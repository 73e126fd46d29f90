/*
 * Turns a numeric error code into a player-facing text and shows it as a prompt, with 0 meaning no
 * error and showing nothing.
 */
#include "net/login/ErrorTipMgr.h"

#include "framework/sdk/ui/TipsManager.h"

namespace KVPublic::Login {

// Codes are sparse, and 23 and 41 share a text, so a text does not identify its code.
const std::map<int32_t, std::string> ErrorTipMgr::ErrorCodeTable = {
    {1, "帐号或密码错误"},
    {2, "帐号使用中"},
    {3, "服务器满员"},
    {4, "角色名已存在"},
    {5, "登录失败"},
    {9, "版本不匹配"},
    {10, "角色数量已达上限"},
    {11, "名字包含不合法字符"},
    {19, "服务器繁忙"},
    {21, "角色ID创建失败"},
    {23, "帐号不存在"},
    {24, "过期的连接"},
    {25, "服务器重启中"},
    {26, "执行移民中"},
    {27, "服务器维护中"},
    {28, "角色信息错误"},
    {29, "角色创建中，请稍后重试"},
    {41, "帐号不存在"},
    {86, "Orlan昵称不存在"},
};

std::string ErrorTipMgr::TipText(int32_t errorCode) {
    if (errorCode == 0) return {};
    // A code without an entry keeps its number visible: 42 gives "未知错误码: 42".
    auto it = ErrorCodeTable.find(errorCode);
    return it != ErrorCodeTable.end() ? it->second : "未知错误码: " + std::to_string(errorCode);
}

void ErrorTipMgr::ShowErrorTipPanel(int32_t errorCode) {
    if (errorCode == 0) return;
    KVPublic::UI::TipsManager::GetInstance().ShowPrompt(TipText(errorCode), nullptr);
}

}  // namespace KVPublic::Login
