#include "payment/PaymentInstall.h"

void InstallPayment() {}
