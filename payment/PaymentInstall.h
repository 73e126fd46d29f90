#pragma once
// The payment system's part of the program's start, after the account system's (docs/architecture.md,
// "Installs"). The program calls it once at start; the payment system's tests call it before their first
// test. Calling it again does nothing new.
void InstallPayment();
