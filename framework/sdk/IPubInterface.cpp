/*
 * Defines the interface's destructor; its other members are pure virtual.
 */
#include "framework/sdk/IPubInterface.h"

namespace KVPublic {

IPubInterface::~IPubInterface() = default;

}  // namespace KVPublic
