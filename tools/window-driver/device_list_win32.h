// The window-driver's verbs for the main window's device list (device_list_win32.cpp).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Carries out a verb of the device list on the main window `main`: its exit code, or -1 when
// the verb is none of the list's.
int ActOnDeviceList(HWND main, const std::vector<std::wstring>& args);
