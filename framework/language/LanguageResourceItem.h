#pragma once
// LanguageResourceItem: a marker component that templates carry; it has no fields and does nothing.
#include "engine/Component.h"

class LanguageResourceItem : public engine::Component {};
