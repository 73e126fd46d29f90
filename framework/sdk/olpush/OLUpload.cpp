/*
 * Uploads log files one by one as signed multipart forms. Send2OLFiles walks a path, using
 * GetFiles to list one folder at a time and calling itself on each entry, until it reaches files
 * for Send2OL. Send2OL takes the address, token and network name from Logic, signs the file's name
 * and posts the form. OnOLPushCB later logs the outcome.
 */
#include "framework/sdk/olpush/OLUpload.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/Log.h"
#include "engine/crypto/Crypto.h"
#include "engine/io/Files.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"
#include "framework/log/Log.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "framework/sdk/olpush/Logic.h"
#include "framework/sdk/webutil/HttpClient.h"

namespace KVPublic::OLPush {
namespace {

std::string Slashes(std::string_view path) {
    std::string s(path);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

}  // namespace

void OLUpload::LoadSettings() {
    OL_URL = VAvivozozo::Secrets::Find(kUrlSetting).value_or("");
    INNTER_OL_URL = VAvivozozo::Secrets::Find(kInnerUrlSetting).value_or("");
}

std::string OLUpload::MD5Encrypt(std::string_view text) {
    return engine::text::HexLower(engine::crypto::Md5(engine::AsBytes(text)));
}

void OLUpload::Send2OL(std::string_view passport, std::string_view filePath, int iPush) {
    // The file name is cut at the last "/", so backslashes must be turned first. In a path without
    // any slash, rfind gives npos, npos + 1 wraps to 0 and the whole path is the name.
    std::string fullPath = Slashes(filePath);
    IPubInterface* pub = PubInterfaceMgr::GetInstance().GetPubInterface();
    if (!pub) return;
    Logic& logic = Logic::GetInstance();
    std::string url = logic.GetOLUploadUrl();

    // The signature is over the file's own name with every blank made "_", followed by the network's token.
    std::string fileName = fullPath.substr(fullPath.rfind('/') + 1);
    // For "D:/logs/my log.txt" the signed text is "my_log.txt" plus the token. Only this copy
    // changes; fullPath keeps its blanks, since the file is opened by it.
    std::replace(fileName.begin(), fileName.end(), ' ', '_');
    std::string key = MD5Encrypt(fileName + logic.GetOLToken());
    std::string gate = pub->GetGameGate().value_or("");

    engine::WebForm form;
    form.AddFile("files", fullPath, fullPath);  // read from disk as the upload goes
    form.AddField("code", gate);
    form.AddField("passport", std::string(passport));
    form.AddField("uid", std::to_string(pub->GetRoleID()));
    form.AddField("script_version", pub->GetScriptVersion());
    form.AddField("engine_version", pub->GetAppVersion());
    form.AddField("key", key);
    form.AddField("platform", std::to_string(pub->GetPlatForm()));
    form.AddField("net_segment", logic.GetNetName());
    form.AddField("push", std::to_string(iPush));
    form.AddField("url", url);

    WebUtil::HttpClient::Post(
        url, form, [](engine::WebRequest& request) { OLUpload::GetInstance().OnOLPushCB(request); });
    // Logged once the post has been handed over, so it does not tell whether the upload worked;
    // OnOLPushCB reports that.
    VAvivozozo::Log::Warning("Send Log : " + url + "\n" + gate);
}

void OLUpload::Send2OLFiles(std::string_view passport, std::string_view sDir, int iPush) {
    std::string path(sDir);
    if (engine::files::FileExists(path)) {
        Send2OL(passport, path, iPush);
    } else if (engine::files::FolderExists(path)) {
        // Subfolders come first in the list, so with a folder "a" and a file "b.txt" everything
        // below "a" is sent before "b.txt".
        for (const std::string& entry : GetFiles(path))
            Send2OLFiles(passport, entry, iPush);
    }
}

std::vector<std::string> OLUpload::GetFiles(std::string_view sDir) {
    std::string folder(sDir);
    std::vector<std::string> out;
    for (const std::string& sub : engine::files::ListFolders(folder)) {
        // With an error_code the check does not throw; a path whose status cannot be read counts
        // as no link and stays in the list.
        std::error_code ec;
        // A linked folder may lead back up the tree: the walk would never end.
        if (std::filesystem::is_symlink(sub, ec)) continue;
        out.push_back(Slashes(sub));
    }
    for (const std::string& file : engine::files::ListFiles(folder))
        out.push_back(Slashes(file));
    return out;
}

void OLUpload::OnOLPushCB(engine::WebRequest& request) {
    long code = request.ResponseCode();
    bool succeeded = !request.IsNetworkError() && !request.IsHttpError() && code >= 200 && code < 300;
    if (succeeded)
        VAvivozozo::Log::Warning("Send Log Succeed");
    else
        VAvivozozo::Log::Warning("Send Log Failed : " + std::to_string(code) + " " + request.Error());
    engine::log::Info("发送回传");
    engine::log::Info(std::to_string(code));
    // Narrower than the success test above: a 204 is logged as succeeded, but its body is not
    // written.
    if (code == 200) engine::log::Info(request.Text());
}

}  // namespace KVPublic::OLPush
