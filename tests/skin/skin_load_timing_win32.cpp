// skin_load_timing [ROUNDS]: the time to load the skin library from memory (MemoryModule,
// from SkinLibraryImage) against LoadLibrary of the same bytes written to a file, each load
// followed by its free, averaged over ROUNDS (default 200) after one load of each to warm up.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "skin/embedded_skin.h"
#include "skin/memory_module.h"

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"lingqiao_skin_timing.dll";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  if (file == INVALID_HANDLE_VALUE ||
      !WriteFile(file, lingqiao::SkinLibraryImage, DWORD(lingqiao::SkinLibraryImageSize), &written, nullptr)) {
    std::fprintf(stderr, "cannot write %ls\n", path.c_str());
    return 1;
  }
  CloseHandle(file);

  lingqiao::MemoryModule module(lingqiao::ProcessAddressSpace());
  const std::span<const std::uint8_t> image(lingqiao::SkinLibraryImage, lingqiao::SkinLibraryImageSize);
  auto fromMemory = [&] { return module.Load(image) && module.Free(); };
  auto fromDisk = [&] {
    HMODULE library = LoadLibraryW(path.c_str());
    return library && FreeLibrary(library);
  };
  if (!fromMemory() || !fromDisk()) {
    std::fprintf(stderr, "a load failed\n");
    return 1;
  }
  LARGE_INTEGER start, middle, end;
  QueryPerformanceCounter(&start);
  for (int i = 0; i < rounds; ++i) fromMemory();
  QueryPerformanceCounter(&middle);
  for (int i = 0; i < rounds; ++i) fromDisk();
  QueryPerformanceCounter(&end);
  DeleteFileW(path.c_str());

  const double memory = Seconds(start, middle) / rounds, disk = Seconds(middle, end) / rounds;
  std::printf("skin library: %zu bytes, %d-bit\n", lingqiao::SkinLibraryImageSize, int(sizeof(void*) * 8));
  std::printf("load and free from memory: %.1f us\n", memory * 1e6);
  std::printf("LoadLibrary and FreeLibrary of the file: %.1f us\n", disk * 1e6);
  std::printf("memory / LoadLibrary: %.2f\n", memory / disk);
  return 0;
}
