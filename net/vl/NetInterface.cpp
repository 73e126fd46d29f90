/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "net/vl/NetInterface.h"

namespace KVPublic::VL {

NetInterface::~NetInterface() = default;

}  // namespace KVPublic::VL
