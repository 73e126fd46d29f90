#include "boot/IOSTool.h"

#include "engine/device/Device.h"

namespace VAvivozozo {

void IOSTool::SavePhoto(std::string_view) {
    (void)engine::Device().platform;  // the platform is read, and nothing is done on it here
}

void IOSTool::OpenAppStore(std::string_view url) {
    engine::OpenURL(url);
}

}  // namespace VAvivozozo
