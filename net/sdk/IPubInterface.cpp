#include "net/sdk/IPubInterface.h"

namespace KVPublic {

IPubInterface::~IPubInterface() = default;

}  // namespace KVPublic
