#include "services/NativeHelp.h"

#include "engine/java/Bridge.h"

namespace KVPublic {

using engine::java::ClassRef;
using engine::java::Value;

const ClassRef& NativeHelp::jc() {
    // A class that is missing throws here and the next call tries again.
    static const ClassRef handle(kClassName);
    return handle;
}

std::string NativeHelp::ParsePath(std::string_view strPath) {
    for (std::string_view marker : {std::string_view("!assets/"), std::string_view("!/assets/")}) {
        size_t at = strPath.find(marker);
        if (at != std::string_view::npos) return std::string(strPath.substr(at + marker.size()));
    }
    return std::string(strPath);
}

bool NativeHelp::IsStreamingAssetsExists(std::string_view path) {
    // Taken as any answer so that a null one counts as absent rather than as a mismatch of the call.
    Value answer = jc().InvokeStatic("IsAssetsFile", {Value(ParsePath(path))});
    return !answer.IsNull() && answer.Bool();
}

std::optional<engine::Bytes> NativeHelp::LoadStreamingAssetsFile(std::string_view path) {
    return jc().CallStatic<std::optional<engine::Bytes>>("LoadAssetsFile", ParsePath(path));
}

}  // namespace KVPublic
