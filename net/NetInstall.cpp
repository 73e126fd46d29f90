#include "net/NetInstall.h"

void InstallNet() {}
