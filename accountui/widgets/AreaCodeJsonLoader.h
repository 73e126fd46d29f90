#pragma once
// AreaCodeJsonLoader: the area-code table of the account package, the text asset "Config/AreaCode/Taiwan"
// read through the account UI's asset loader. Its text is one JSON object of texts: the member names are the
// region names of the opened list, the values "+" and the calling code, in option order. A table that is
// missing, not a JSON object, holds a value that is not a text, or is empty gives no entry and one error
// line (the dropdowns then have no option and keep their captions).
#include "accounts/plinth/ILoadAreaCodeConfig.h"

class AreaCodeJsonLoader : public KVPublic::OlSdk::Plinth::ILoadAreaCodeConfig {
public:
    static constexpr const char* kAssetPath = "Config/AreaCode/Taiwan";
    Entries Load() override;
};
