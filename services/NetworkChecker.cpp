/*
 * Compares the device's current reachability state on each call and keeps no result between calls.
 */
#include "services/NetworkChecker.h"

#include "engine/device/Device.h"

bool NetworkChecker::CheckConnection() {
    return engine::Device().internetReachability != engine::Reachability::NotReachable;
}

bool NetworkChecker::CheckViaCarrierData() {
    return engine::Device().internetReachability == engine::Reachability::ViaCarrierData;
}
