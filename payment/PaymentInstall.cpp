#include "payment/PaymentInstall.h"

#include "engine/java/DesktopClasses.h"
#include "payment/java/StoreClasses.h"

void InstallPayment() {
    static const bool once = (engine::java::AddDesktopClasses("payment", &desktop::AddStoreClasses), true);
    (void)once;
}
