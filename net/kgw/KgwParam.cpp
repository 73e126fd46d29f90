/*
 * Starts conf at a fixed file under the device's persistent data folder.
 */
#include "net/kgw/KgwParam.h"

#include "engine/device/Device.h"

namespace KVPublic::KGW {

KgwParam::KgwParam() : conf(engine::Device().persistentDataPath + "/PubData/kgw/kgw.ini") {}

}  // namespace KVPublic::KGW
