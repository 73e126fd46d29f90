#pragma once
// The reachability checks of the boot and update code. Both only read the device's reachability state: no
// request is made and neither can fail.

class NetworkChecker {
public:
    // True unless the device reports the internet as not reachable (through carrier data or a local network).
    static bool CheckConnection();
    // True exactly when the device reports the internet as reachable through the carrier data network.
    static bool CheckViaCarrierData();
};
