// Windows platform code: the entry point of every plug-in DLL. Loading and
// unloading have nothing to do.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
