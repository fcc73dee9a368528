// CallAddress in this process: callees of 0 to 10 arguments in both calling conventions,
// and real system functions, come back with the arguments in order and the stack sound.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "skin/address_space.h"
#include "skin/memory_module.h"

namespace lingqiao {
namespace {

// What the last callee saw, to check the arguments arrived in order.
std::array<std::uintptr_t, 10> g_seen;
int g_seenCount;

template <std::size_t... I>
std::uintptr_t Mix(std::index_sequence<I...>, decltype(I, std::uintptr_t{})... a) {
  g_seenCount = sizeof...(I);
  ((g_seen[I] = a), ...);
  return (std::uintptr_t{1000} * sizeof...(I)) + ((std::uintptr_t{I + 1} * a) + ... + 0);
}

template <std::size_t... I>
struct Callees {
  static std::uintptr_t WINAPI Stdcall(decltype(I, std::uintptr_t{})... a) {
    return Mix(std::index_sequence<I...>{}, a...);
  }
  static std::uintptr_t __cdecl Cdecl(decltype(I, std::uintptr_t{})... a) {
    return Mix(std::index_sequence<I...>{}, a...);
  }
};

template <std::size_t... I>
Callees<I...> CalleesOf(std::index_sequence<I...>);

template <std::size_t N>
using CalleesWith = decltype(CalleesOf(std::make_index_sequence<N>{}));

struct Callee {
  int arity;
  Address stdcallAddress;
  Address cdeclAddress;
};

template <std::size_t... N>
std::array<Callee, sizeof...(N)> AllCallees(std::index_sequence<N...>) {
  return {Callee{int(N), reinterpret_cast<std::uintptr_t>(&CalleesWith<N>::Stdcall),
                 reinterpret_cast<std::uintptr_t>(&CalleesWith<N>::Cdecl)}...};
}

// Calls through the space and reads the stack pointer on either side, in a frame of its
// own so that nothing else moves it in between.
__attribute__((noinline)) Address CallAndCompareStack(Address function, const CallArguments& args, bool* same) {
  AddressSpace& space = ProcessAddressSpace();
  void* before = __builtin_frame_address(0);
  volatile std::uintptr_t canary = 0x5A5A5A5A;
  const Address result = space.Call(function, args);
  *same = before == __builtin_frame_address(0) && canary == 0x5A5A5A5A;
  return result;
}

TEST(CallAddress, CalleesOfZeroToTenArgumentsInBothConventions) {
  const CallArguments args = {11, 22, 33, 44, 55, 66, 77, 88, 99, 110};
  for (const Callee& callee : AllCallees(std::make_index_sequence<11>{})) {
    for (Address function : {callee.stdcallAddress, callee.cdeclAddress}) {
      // Repeated, so that a stack left a few bytes off would soon run out or return astray.
      for (int round = 0; round < 200; ++round) {
        g_seenCount = -1;
        bool sameStack = false;
        const Address result = CallAndCompareStack(function, args, &sameStack);
        std::uintptr_t expected = 1000 * callee.arity;
        for (int i = 0; i < callee.arity; ++i) expected += (i + 1) * args[i];
        ASSERT_EQ(result, expected) << callee.arity << (function == callee.stdcallAddress ? " stdcall" : " cdecl");
        ASSERT_EQ(g_seenCount, callee.arity);
        for (int i = 0; i < callee.arity; ++i) ASSERT_EQ(g_seen[i], args[i]);
        ASSERT_TRUE(sameStack);
      }
    }
  }
}

TEST(CallAddress, SystemFunctionsThroughTheModule) {
  MemoryModule module(ProcessAddressSpace());
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  const HMODULE crt = LoadLibraryA("msvcrt.dll");
  ASSERT_TRUE(kernel && crt);
  auto address = [](HMODULE m, const char* name) { return reinterpret_cast<std::uintptr_t>(GetProcAddress(m, name)); };
  // stdcall: MulDiv(7, 6, 2); cdecl: strlen and labs. Extra arguments are ignored.
  EXPECT_EQ(module.CallAddress(address(kernel, "MulDiv"), 7, 6, 2, 99, 99), 21u);
  const char text[] = "lingqiao";
  EXPECT_EQ(module.CallAddress(address(crt, "strlen"), reinterpret_cast<std::uintptr_t>(text), 5, 5), 8u);
  EXPECT_EQ(static_cast<std::uint32_t>(module.CallAddress(address(crt, "labs"), std::uint32_t(-42))), 42u);
  // A BOOL answer and its effect: SetLastError through the call, read back directly.
  module.CallAddress(address(kernel, "SetLastError"), 1234);
  EXPECT_EQ(GetLastError(), 1234u);
}

}  // namespace
}  // namespace lingqiao
