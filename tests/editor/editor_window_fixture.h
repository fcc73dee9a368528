// A parent window with the editor control in it, under Windows (Wine here), for the tests
// of the control: messages to it, keys with real key state, mouse at text positions.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_test_support.h"
#include "ui/editor/editor_window_win32.h"

namespace lingqiao::editor {

constexpr int kEditorId = 7;

// What the parent saw of the editor's notifications, with the caret as it was then.
struct Notification {
  UINT code;
  UINT_PTR id;
  HWND from;
  LRESULT caret;
};
extern std::vector<Notification> g_notifications;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

class EditorWindow : public ::testing::Test {
 protected:
  // One parent for all tests: ending a top-level window costs Wine seconds; each test gets
  // a fresh editor in it.
  static void SetUpTestSuite() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW parentClass{};
    parentClass.cbSize = sizeof(parentClass);
    parentClass.lpfnWndProc = ParentProc;
    parentClass.hInstance = instance;
    parentClass.lpszClassName = L"EditorTestParent";
    RegisterClassExW(&parentClass);
    parent_ = CreateWindowExW(0, L"EditorTestParent", L"editor test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 420,
                              nullptr, nullptr, instance, nullptr);
    SetForegroundWindow(parent_);
  }

  static void TearDownTestSuite() { DestroyWindow(parent_); }

  void SetUp() override {
    ASSERT_TRUE(parent_);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    ASSERT_TRUE(RegisterEditorClass(instance));
    ASSERT_TRUE(RegisterEditorClass(instance)) << "a second registration is harmless";
    editor_ = CreateWindowExW(0, kEditorClassName, L"", WS_CHILD | WS_VISIBLE, 8, 8, 544, 351, parent_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorId)), instance, nullptr);
    ASSERT_TRUE(editor_);
    testing::ConfigureLikeScriptEditor([this](unsigned msg, uintptr_t w, intptr_t l) { Send(msg, w, l); });
    SetFocus(editor_);
    g_notifications.clear();
  }

  void TearDown() override {
    SetModifiers(false, false);
    DestroyWindow(editor_);
  }

  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessageW(editor_, msg, w, l); }

  void Load(const std::string& utf8) { Send(sci::kSetText, 0, reinterpret_cast<LPARAM>(utf8.c_str())); }

  std::string Text() {
    std::string text(static_cast<size_t>(Send(sci::kGetTextLength)) + 1, '\0');
    Send(sci::kGetText, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.pop_back();
    return text;
  }

  LRESULT Caret() { return Send(sci::kGetCurrentPos); }
  LRESULT Anchor() { return Send(sci::kGetAnchor); }

  // The thread's own key state, which GetKeyState reads, as if Shift and Ctrl were held.
  static void SetModifiers(bool shift, bool ctrl) {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_SHIFT] = shift ? 0x80 : 0;
    state[VK_CONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(state);
  }

  void Key(WPARAM key, bool shift = false, bool ctrl = false) {
    SetModifiers(shift, ctrl);
    Send(WM_KEYDOWN, key, 1);
    Send(WM_KEYUP, key, 0xC0000001);
    SetModifiers(false, false);
  }

  void Type(std::u16string_view units) {
    for (char16_t unit : units) Send(WM_CHAR, unit, 1);
  }

  POINT PointOf(LRESULT pos) {
    const LRESULT height = Send(sci::kTextHeight, 0);
    return {static_cast<LONG>(Send(sci::kPointXFromPosition, 0, pos)),
            static_cast<LONG>(Send(sci::kPointYFromPosition, 0, pos) + height / 2)};
  }

  void Mouse(UINT msg, POINT at, bool shift = false) {
    SetModifiers(shift, false);
    Send(msg, MK_LBUTTON | (shift ? MK_SHIFT : 0), MAKELPARAM(at.x, at.y));
    SetModifiers(false, false);
  }

  static inline HWND parent_ = nullptr;
  HWND editor_ = nullptr;
};

}  // namespace lingqiao::editor
