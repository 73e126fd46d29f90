#pragma once
// VAvivozozo::IOSTool: the iOS counterparts of the device tool bridge, used only through its static
// operations; on this platform saving a photo does nothing.
#include <string_view>

#include "engine/Component.h"

namespace VAvivozozo {

class IOSTool : public engine::Component {
public:
    // Announces a saved picture to the photo library on iOS; nothing here.
    static void SavePhoto(std::string_view readAddr);
    // Opens the address with the platform's URL opener.
    static void OpenAppStore(std::string_view url);
};

}  // namespace VAvivozozo
