#pragma once
// KVPublic::OLPush::OLUpload: sends log files to the log service, each file as one multipart form posted
// through the HTTP helper (docs/formats.md, "Log upload"). An SDK singleton; main thread only.
//
// Each call builds its form, posts it and forgets it; several uploads may be in flight at once. With no host
// interface registered nothing is sent and nothing is logged. The access token ("passport") is sent in the
// form and never written to a log line.
#include <string>
#include <string_view>
#include <vector>

#include "engine/http/WebRequest.h"
#include "framework/sdk/Singleton.h"

namespace KVPublic::OLPush {

class OLUpload : public Singleton<OLUpload> {
public:
    static constexpr int LOG_TYPE_DEFAULT = 0;
    static constexpr int LOG_TYPE_NORMAL = 0;
    static constexpr int LOG_TYPE_WARN = 1;
    static constexpr int LOG_TYPE_ERROR = 2;

    static constexpr const char* kUrlSetting = "OLUploadUrl";
    static constexpr const char* kInnerUrlSetting = "OLUploadInnerUrl";

    // Base addresses of the upload service (scheme, host and port, no trailing slash) on the outer and the
    // inner network; read from the settings when the singleton is made and by LoadSettings.
    std::string OL_URL;
    std::string INNTER_OL_URL;

    void Init() override { LoadSettings(); }
    void LoadSettings();

    // Uploads one file. The file is read through once here and sent from disk as the upload goes, never held
    // in memory; a file that cannot be read is an engine::IoError to the caller, and an unconfigured address
    // or token an engine::InvalidOperation.
    void Send2OL(std::string_view passport, std::string_view filePath, int iPush);
    // A file: Send2OL. A folder: every file below it, at any depth, once each (GetFiles order, depth first);
    // linked folders are not entered. Neither: nothing. A failure stops the walk and reaches the caller.
    void Send2OLFiles(std::string_view passport, std::string_view sDir, int iPush);
    // The full paths ("\" turned into "/") of the folder's direct subfolders that are not links, then of its
    // direct files, each group sorted by name.
    std::vector<std::string> GetFiles(std::string_view sDir);
    // 32 lower-case hexadecimal digits of the MD5 of the UTF-8 bytes.
    static std::string MD5Encrypt(std::string_view text);
    // The completion of an upload, whatever its outcome: "Send Log Succeed" (a warning) for a 2xx answer,
    // "Send Log Failed : <code> <error>" otherwise; then the plain lines "发送回传" and the response code,
    // and the body for code 200.
    void OnOLPushCB(engine::WebRequest& request);
};

}  // namespace KVPublic::OLPush
