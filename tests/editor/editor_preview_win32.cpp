// Shows the script editor with a coloured example script in a window of its own, set up as
// the main window sets up its editor: for looking at it and for the picture in docs/.
//   editor_preview [SECONDS]   closes by itself after SECONDS (default: when closed)
#include <windows.h>

#include <cstdlib>
#include <string>

#include "editor_test_support.h"
#include "ui/editor/editor_window_win32.h"

namespace {

using lingqiao::editor::testing::U8;

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      if (HWND editor = GetDlgItem(hwnd, 1)) MoveWindow(editor, 8, 8, LOWORD(lParam) - 16, HIWORD(lParam) - 16, TRUE);
      return 0;
    case WM_TIMER:
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

const std::string& ExampleScript() {
  static const std::string script = U8(
      u8"' 打开浏览器，搜索，再回到桌面\r\n"
      u8"运行应用(com.android.browser,.BrowserActivity)\r\n"
      u8"延时(2000)\r\n"
      u8"屏幕点击(360,200)\r\n"
      u8"文本输入(hello)\r\n"
      u8"高级文本输入(墨茴灵桥)\r\n"
      u8"屏幕滑动(100,900,100,300)\r\n"
      u8"点击屏幕文本(搜索)\r\n"
      u8"REM 等页面出来\r\n"
      u8"延时(1500)\r\n"
      u8"手动变量 = \"验证码\" ' 关键字与字符串\r\n"
      u8"#If 调试 Then\r\n"
      u8"执行命令(input keyevent 3)\r\n"
      u8"模拟按键(4)\r\n");
  return script;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  lingqiao::editor::RegisterEditorClass(instance);
  WNDCLASSEXW frameClass{};
  frameClass.cbSize = sizeof(frameClass);
  frameClass.lpfnWndProc = FrameProc;
  frameClass.hInstance = instance;
  frameClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  frameClass.lpszClassName = L"EditorPreview";
  RegisterClassExW(&frameClass);
  HWND frame = CreateWindowExW(0, L"EditorPreview", L"LingqiaoScriptEditor", WS_OVERLAPPEDWINDOW, 0, 0, 560, 367,
                               nullptr, nullptr, instance, nullptr);
  HWND editor = CreateWindowExW(WS_EX_CLIENTEDGE, lingqiao::editor::kEditorClassName, L"", WS_CHILD | WS_VISIBLE,
                                8, 8, 544, 351, frame, reinterpret_cast<HMENU>(1), instance, nullptr);
  lingqiao::editor::testing::ConfigureLikeScriptEditor(
      [editor](unsigned msg, uintptr_t w, intptr_t l) { SendMessageW(editor, msg, w, l); });
  SendMessageW(editor, lingqiao::sci::kSetText, 0, reinterpret_cast<LPARAM>(ExampleScript().c_str()));
  SendMessageW(editor, lingqiao::sci::kGotoPos, 0, 0);
  // The caret after 墨茴灵桥, with the word 搜索 selected on the line below.
  SendMessageW(editor, lingqiao::sci::kSetSel, 0, 0);
  ShowWindow(frame, SW_SHOW);
  SetFocus(editor);
  const std::string& script = ExampleScript();
  const size_t word = script.find(U8(u8"(搜索)")) + 1;
  SendMessageW(editor, lingqiao::sci::kSetSel, word, static_cast<LPARAM>(word + 6));
  if (__argc > 1) SetTimer(frame, 1, static_cast<UINT>(std::atoi(__argv[1]) * 1000), nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
