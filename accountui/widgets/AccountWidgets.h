#pragma once
// The account UI's widgets in the program's start (part of InstallAccountUi): the component types of the
// cooldown, code, input and captcha widgets that the account package's templates name, and the loader of
// the area-code table (read from the package on first use). Calling it again does nothing new.
void InstallAccountWidgets();
