// The demo window: the main window's layout, with stand-ins for what lies behind it.
#include "demo_window_win32.h"

#include <commctrl.h>

#include <initializer_list>

#include "demo_icons_win32.h"

namespace lingqiao::demo {
namespace {

constexpr wchar_t kWindowClass[] = L"LingqiaoSkinDemo";
constexpr wchar_t kEditorClass[] = L"LingqiaoScriptEditor";

DemoWindow g_hooks;
HFONT g_font;

// Group boxes and tab controls hold controls; what those tell their parent goes on to the
// main window, as in the program.
LRESULT CALLBACK Forwarding(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == WM_COMMAND || msg == WM_NOTIFY) return SendMessageW(GetAncestor(hwnd, GA_ROOT), msg, wp, lp);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

HWND Make(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id,
          DWORD exStyle = 0) {
  HWND control = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), FALSE);
  return control;
}

HWND Container(HWND control) {
  SetWindowSubclass(control, Forwarding, 1, 0);
  return control;
}

void IconButton(HWND parent, const wchar_t* text, int x, int y, int w, int id, COLORREF colour, IconSign sign) {
  HWND button = Make(parent, L"Button", text, BS_PUSHBUTTON | WS_TABSTOP, x, y, w, 32, id);
  SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(MakeIcon(colour, sign)));
}

void AddTab(HWND tabs, int index, const wchar_t* text) {
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<wchar_t*>(text);
  SendMessageW(tabs, TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&item));
}

// A phone screen for the picture box: a gradient with a few bars.
HBITMAP ScreenPicture(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  auto* pixels = static_cast<unsigned int*>(bits);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int t = y * 255 / height;
      unsigned int pixel = (30 + t / 3) << 16 | (90 + t / 4) << 8 | (160 + t / 3);
      if (y < 14) pixel = 0x202830;
      if (y > 40 && y < 80 && x > 14 && x < width - 14) pixel = 0xF4F6F8;
      if ((y - 100) % 46 < 34 && y > 100 && y < 290 && (x - 14) % 52 < 38 && x > 14 && x < width - 14) pixel = 0xFFFFFF;
      pixels[y * width + x] = pixel;
    }
  }
  return bitmap;
}

void FillTree(HWND tree) {
  const wchar_t* const groups[] = {L"屏幕操作", L"应用管理", L"其他"};
  const wchar_t* const commands[][4] = {{L"屏幕点击", L"屏幕滑动", L"查找文字点击", nullptr},
                                        {L"安装应用", L"启动应用", L"卸载应用", nullptr},
                                        {L"延时", L"文本输入", L"按键", nullptr}};
  for (int g = 0; g < 3; ++g) {
    TVINSERTSTRUCTW insert = {};
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<wchar_t*>(groups[g]);
    HTREEITEM group = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    for (int c = 0; commands[g][c]; ++c) {
      insert.hParent = group;
      insert.item.pszText = const_cast<wchar_t*>(commands[g][c]);
      SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
    }
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(group));
  }
}

void FillList(HWND list) {
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 200;
  column.pszText = const_cast<wchar_t*>(L"本地脚本");
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  const wchar_t* const names[] = {L"demo.Wexil", L"all-commands.Wexil", L"open-browser.Wexil", L"taps-and-swipes.Wexil"};
  for (int i = 0; i < 4; ++i) {
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<wchar_t*>(names[i]);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
}

void ShowDevicePage(HWND window, int page) {
  const int pages[][2] = {{kThumbnail, 0}, {kCommandTree, 1}, {kScriptList, 2}, {kRefresh, 0}, {kLargeView, 0}};
  for (const auto& [id, onPage] : pages) ShowWindow(DemoControl(window, id), onPage == page ? SW_SHOW : SW_HIDE);
}

void ShowOutputPage(HWND window, int page) {
  ShowWindow(DemoControl(window, kOutput), page == 0 ? SW_SHOW : SW_HIDE);
  ShowWindow(DemoControl(window, kHint), page == 1 ? SW_SHOW : SW_HIDE);
}

void CreateControls(HWND window) {
  HWND choice = Make(window, L"ComboBox", L"", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 608, 8, 128, 200, kEmulatorChoice);
  for (const wchar_t* item : {L"天天模拟器", L"逍遥模拟器", L"海马玩模拟器"}) {
    SendMessageW(choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  SendMessageW(choice, CB_SETCURSEL, 0, 0);
  Make(window, L"Button", L"重新连接", BS_PUSHBUTTON | WS_TABSTOP, 744, 2, 80, 32, kReconnect);
  IconButton(window, L"保存", 264, 5, 64, kSave, RGB(47, 111, 235), IconSign::kDisk);
  IconButton(window, L"新建", 336, 5, 72, kNew, RGB(22, 163, 74), IconSign::kPlus);
  IconButton(window, L"打开", 416, 6, 64, kOpen, RGB(217, 119, 6), IconSign::kFolder);
  IconButton(window, L"运行", 496, 6, 72, kRun, RGB(220, 38, 38), IconSign::kPlay);

  HWND left = Container(Make(window, L"Button", L"", BS_GROUPBOX, 8, 8, 248, 416, kFrameLeft));
  HWND tabs = Container(Make(left, WC_TABCONTROLW, L"", WS_CLIPSIBLINGS, 8, 16, 224, 392, kDeviceTabs));
  AddTab(tabs, 0, L"模拟器信息");
  AddTab(tabs, 1, L"支持库");
  AddTab(tabs, 2, L"脚本库");
  HWND picture = Make(tabs, L"Static", L"", SS_BITMAP | WS_BORDER, 8, 32, 180, 320, kThumbnail);
  SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(ScreenPicture(178, 296)));
  Make(tabs, L"Button", L"刷新", BS_PUSHBUTTON | WS_TABSTOP, 8, 358, 80, 24, kRefresh);
  Make(tabs, L"Button", L"查看大图", BS_PUSHBUTTON | WS_TABSTOP, 136, 358, 72, 24, kLargeView);
  HWND tree = Make(tabs, WC_TREEVIEWW, L"", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 8, 32, 208, 328,
                   kCommandTree, WS_EX_CLIENTEDGE);
  FillTree(tree);
  HWND list = Make(tabs, WC_LISTVIEWW, L"", LVS_REPORT | LVS_SINGLESEL, 8, 32, 208, 328, kScriptList, WS_EX_CLIENTEDGE);
  FillList(list);

  HWND editorFrame = Container(Make(window, L"Button", L"脚本编辑区", BS_GROUPBOX, 264, 40, 568, 383, kFrameEditor));
  Make(editorFrame, kEditorClass, L"", 0, 8, 25, 544, 351, kEditor, WS_EX_CLIENTEDGE);

  HWND bottom = Container(Make(window, L"Button", L"", BS_GROUPBOX, 8, 432, 824, 168, kFrameOutput));
  HWND outputTabs = Container(Make(bottom, WC_TABCONTROLW, L"", WS_CLIPSIBLINGS, 8, 8, 808, 152, kOutputTabs));
  AddTab(outputTabs, 0, L"输出");
  AddTab(outputTabs, 1, L"提示");
  Make(outputTabs, L"Edit", L"[10:02:11] 开启ADB服务成功，开始连接\r\n[10:02:12] 连接成功！\r\n[10:02:15] 开始运行脚本：demo.Wexil",
       ES_MULTILINE | ES_READONLY | WS_VSCROLL, 4, 28, 800, 120, kOutput, WS_EX_CLIENTEDGE);
  Make(outputTabs, L"Edit", L"屏幕点击(x,y)：点击屏幕上的一点", ES_MULTILINE | ES_READONLY | WS_VSCROLL, 4, 28, 800,
       120, kHint, WS_EX_CLIENTEDGE);

  HWND status = Make(window, STATUSCLASSNAMEW, L"", 0, 0, 0, 0, 0, kStatus);
  const int parts[] = {300, 600};
  SendMessageW(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  SendMessageW(status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L"软件提示：连接成功：127.0.0.1:6555"));
  SendMessageW(status, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(L"运行状态：正在执行第：3行代码"));
  ShowDevicePage(window, 0);
  ShowOutputPage(window, 0);
}

HMENU MakeMenu() {
  HMENU bar = CreateMenu();
  const wchar_t* const menus[][4] = {{L"文件", L"新建脚本", L"打开脚本", L"保存脚本"},
                                     {L"脚本", L"运行脚本", L"停止", nullptr},
                                     {L"帮助", L"关于墨茴灵桥", nullptr, nullptr}};
  int id = 1000;
  for (const auto& menu : menus) {
    HMENU popup = CreatePopupMenu();
    for (int i = 1; i < 4 && menu[i]; ++i) AppendMenuW(popup, MF_STRING, id++, menu[i]);
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), menu[0]);
  }
  return bar;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  bool handled = true;
  switch (msg) {
    case WM_CREATE:
      if (g_hooks.onCreate) g_hooks.onCreate(hwnd);
      CreateControls(hwnd);
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lp);
      if (header->code == TCN_SELCHANGE && header->idFrom == kDeviceTabs) {
        ShowDevicePage(hwnd, static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
      } else if (header->code == TCN_SELCHANGE && header->idFrom == kOutputTabs) {
        ShowOutputPage(hwnd, static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
      }
      break;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      break;
    default:
      handled = false;
  }
  if (!handled) result = DefWindowProcW(hwnd, msg, wp, lp);
  if (g_hooks.onMessage) g_hooks.onMessage(hwnd, msg, wp, lp);
  return result;
}

// The editor stand-in paints everything itself: numbered script lines on a warm white.
LRESULT CALLBACK EditorProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH background = CreateSolidBrush(kEditorBackground);
    FillRect(dc, &client, background);
    DeleteObject(background);
    RECT gutter = {0, 0, 36, client.bottom};
    HBRUSH gutterBrush = CreateSolidBrush(RGB(236, 234, 226));
    FillRect(dc, &gutter, gutterBrush);
    DeleteObject(gutterBrush);
    HGDIOBJ old = SelectObject(dc, g_font);
    SetBkMode(dc, TRANSPARENT);
    const wchar_t* const lines[] = {L"延时(1000)", L"屏幕点击(100,200)", L"屏幕滑动(100,600,100,200,300)",
                                    L"文本输入(hello)", L"查找文字点击(设置)"};
    for (int i = 0; i < 5; ++i) {
      wchar_t number[4] = {wchar_t(L'1' + i), 0};
      SetTextColor(dc, RGB(150, 150, 140));
      TextOutW(dc, 12, 6 + 18 * i, number, 1);
      SetTextColor(dc, RGB(0, 90, 160));
      TextOutW(dc, 46, 6 + 18 * i, lines[i], lstrlenW(lines[i]));
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

HWND CreateDemoWindow(HINSTANCE instance, const DemoWindow& hooks) {
  static bool registered = false;
  if (!registered) {
    INITCOMMONCONTROLSEX common = {sizeof common, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&common);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);
    wc.lpfnWndProc = EditorProc;
    wc.hbrBackground = nullptr;
    wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    wc.lpszClassName = kEditorClass;
    RegisterClassExW(&wc);
    g_font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, L"宋体");
    registered = true;
  }
  g_hooks = hooks;
  return CreateWindowExW(0, kWindowClass, L"墨茴灵桥", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                         60, 40, 845, 676, nullptr, MakeMenu(), instance, nullptr);
}

namespace {

struct ControlSearch {
  int id;
  HWND found;
};

BOOL CALLBACK MatchId(HWND child, LPARAM lp) {
  auto* search = reinterpret_cast<ControlSearch*>(lp);
  if (GetDlgCtrlID(child) != search->id) return TRUE;
  search->found = child;
  return FALSE;
}

}  // namespace

HWND DemoControl(HWND window, int id) {
  ControlSearch search = {id, nullptr};
  EnumChildWindows(window, MatchId, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace lingqiao::demo
