// Stands in for a program that a notice page could name: it only waits, so that a test can see
// whether anything started it. The test that started it ends it.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Sleep(10 * 60 * 1000);
  return 0;
}
