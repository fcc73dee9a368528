// A DLL for the loader's tests in the process's own space, built like the skin library: no C
// runtime, its own entry point, imports from kernel32 and user32, and data holding absolute
// addresses of the image, so that it has base relocations. Its exports (loader_test_dll.def):
// functions by name, one by ordinal only, data, and one forwarded to kernel32.
#include <windows.h>

namespace {

const char kStateVariable[] = "LINGQIAO_LOADER_TEST_DLL";

// Set at attach, through an absolute address of the image: wrong unless relocated wherever
// the image lands.
int g_attached = 0;
int* volatile g_attachedAddress = &g_attached;

}  // namespace

extern "C" {

extern int LoaderTestCounter;
int LoaderTestCounter = 40;
// Its own address, as the image holds it.
extern const void* const LoaderTestSelf;
const void* const LoaderTestSelf = &LoaderTestSelf;

// Tells the test through the environment what it was asked: "attached", "detached". With
// LINGQIAO_LOADER_TEST_REFUSE set it refuses to attach.
BOOL WINAPI LoaderTestEntry(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    char refuse[4];
    SetEnvironmentVariableA(kStateVariable, "attached");
    if (GetEnvironmentVariableA("LINGQIAO_LOADER_TEST_REFUSE", refuse, sizeof refuse) > 0) return FALSE;
    *g_attachedAddress = 2;
  } else if (reason == DLL_PROCESS_DETACH) {
    SetEnvironmentVariableA(kStateVariable, "detached");
  }
  return TRUE;
}

// a + b + the exported counter + 2 once attached.
int LoaderTestAdd(int a, int b) { return a + b + LoaderTestCounter + *g_attachedAddress; }

// Upper-cases the text in place (user32) and answers its length (kernel32).
int LoaderTestUpper(char* text) {
  CharUpperA(text);
  return lstrlenA(text);
}

// Exported by ordinal only.
int LoaderTestSecret() { return 0x5EC2E7; }

}  // extern "C"
