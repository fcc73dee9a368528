/*
 * Shared helpers and the fixture for the main-window tests. They pump this thread's message queue,
 * send mouse and key input through the system queue, read controls, encode pixels to PNG with WIC,
 * and watch for other windows from a second thread. Pump drives the waiting: PumpUntil, MouseAt,
 * KeyPress and AwaitWorkers all spin it, so the window keeps answering while a test waits. SetUp
 * builds a MainWindow and a MainController over a RecordingConsole in a per-test temporary folder.
 * SetUp also installs the window's PreTranslate as the message filter, and TearDown clears the
 * filter before the window object is reset.
 */
#include "main_window_fixture_win32.h"

#include <commctrl.h>
#include <wincodec.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>

#include "com_apartment_win32.h"
#include "platform/clock.h"
#include "platform/recording_console.h"
#include "text/encoding.h"

namespace lingqiao::ui::testing {
namespace {

// Upper bound for PumpUntil and WindowWatcher; a condition or window that takes longer counts as a
// failure instead of hanging the run.
constexpr auto kPatience = std::chrono::seconds(60);

// Holds one COM pointer, filled through &p, and releases it at scope end, so every early return in
// PngOfPixels frees what was created up to that point.
template <typename T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
};

// When set, Pump offers each message to this first; a true result counts as handled and skips
// TranslateMessage and DispatchMessageW.
std::function<bool(MSG&)> g_messageFilter;
}  // namespace

void SetMessageFilter(std::function<bool(MSG&)> filter) { g_messageFilter = std::move(filter); }

// Each round waits up to 10 ms for input, then drains every queued message; the do-while runs at
// least one round even for 0, and Pump(30) gives about three rounds.
void Pump(DWORD ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (g_messageFilter && g_messageFilter(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  } while (std::chrono::steady_clock::now() < end);
}

// The pump after the input lets the event come out of the system queue and reach the window before
// the test's next step.
void MouseAt(HWND w, int x, int y, DWORD buttons) {
  POINT p = {x, y};
  ClientToScreen(w, &p);
  SendMouse(p, buttons);
  Pump(60);
}

void SendMouse(POINT p, DWORD buttons) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  // Absolute coordinates are normalised to 0..65535 across the screen, and adding half the size
  // rounds to nearest: on a 1024-wide screen, x 512 gives (512*65535+512)/1023 = 32800.
  input.mi.dx = static_cast<LONG>((p.x * 65535 + width / 2) / (width - 1));
  input.mi.dy = static_cast<LONG>((p.y * 65535 + height / 2) / (height - 1));
  // MOUSEEVENTF_MOVE is always set, so the cursor moves to the point in the same event as any
  // button flag, and a press lands where it was asked.
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
  SendInput(1, &input, sizeof input);
}

void KeyPress(WORD key, bool shift, bool ctrl) {
  SendKey(key, shift, ctrl);
  Pump(60);
}

// Modifiers go down first and come up last, in reverse order, all in one SendInput call so no
// other input falls between them.
void SendKey(WORD key, bool shift, bool ctrl) {
  std::vector<INPUT> inputs;
  auto add = [&](WORD vk, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  };
  if (ctrl) add(VK_CONTROL, false);
  if (shift) add(VK_SHIFT, false);
  add(key, false);
  add(key, true);
  if (shift) add(VK_SHIFT, true);
  if (ctrl) add(VK_CONTROL, true);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The condition is checked before any pumping, so one that already holds returns true at once;
// false means kPatience ran out.
bool PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Pump(20);
  }
  return true;
}

// GetWindowRect gives screen coordinates; mapping the RECT as two points turns both corners into
// the parent's client coordinates, while a top-level window keeps screen coordinates.
RECT RectInParent(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  HWND parent = GetAncestor(w, GA_PARENT);
  if (parent && parent != GetDesktopWindow()) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Reads the first-column text of each row; the 64-character buffer cuts longer texts.
std::vector<std::wstring> ListRows(HWND list) {
  std::vector<std::wstring> rows;
  for (int i = 0; i < SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); ++i) {
    wchar_t text[64] = {};
    LVITEMW item = {};
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
    rows.push_back(text);
  }
  return rows;
}

// Expects tightly packed rows of width*3 bytes, top row first. Returns an empty string if creating
// the factory, stream, encoder or frame fails, or if writing or committing fails. The COM
// apartment lives for the whole call.
std::string PngOfPixels(int width, int height, const std::vector<BYTE>& bgr) {
  const lingqiao::testing::ComApartment com;
  Released<IWICImagingFactory> factory;
  Released<IStream> stream;
  Released<IWICBitmapEncoder> encoder;
  Released<IWICBitmapFrameEncode> frame;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(&factory.p))) ||
      FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream.p)) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder.p)) ||
      FAILED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(&frame.p, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(width, height))) {
    return {};
  }
  // 24bpp BGR matches the layout that TwoColourPng and PictureOfWindow build.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  frame->SetPixelFormat(&format);
  const UINT stride = static_cast<UINT>(width) * 3;
  if (FAILED(frame->WritePixels(height, stride, static_cast<UINT>(bgr.size()), const_cast<BYTE*>(bgr.data()))) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
    return {};
  }
  // The stream owns its HGLOBAL; Stat's size is the number of bytes the encoder wrote, which can
  // be less than the allocation.
  HGLOBAL memory = nullptr;
  GetHGlobalFromStream(stream.p, &memory);
  STATSTG stat = {};
  stream->Stat(&stat, STATFLAG_NONAME);
  const auto* bytes = static_cast<const char*>(GlobalLock(memory));
  std::string png(bytes, bytes + stat.cbSize.QuadPart);
  GlobalUnlock(memory);
  return png;
}

// Rows below height/2 take `top` and the rest take `bottom`: for height 1280, rows 0 to 639 are
// top. COLORREF keeps red in the low byte, so the channels are written out as B, G, R.
std::string TwoColourPng(int width, int height, COLORREF top, COLORREF bottom) {
  const size_t stride = static_cast<size_t>(width) * 3;
  std::vector<BYTE> pixels(stride * height);
  for (int y = 0; y < height; ++y) {
    const COLORREF c = y < height / 2 ? top : bottom;
    for (int x = 0; x < width; ++x) {
      BYTE* p = &pixels[static_cast<size_t>(y) * stride + x * 3];
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  }
  return PngOfPixels(width, height, pixels);
}

// Forces a repaint, then copies the window's rectangle from the screen, frame included, along with
// anything that lies over it.
std::string PictureOfWindow(HWND w) {
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump(100);
  RECT r;
  GetWindowRect(w, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::string png;
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    // DIB rows are padded to 4 bytes: width 474 gives 1422 bytes, padded to 1424. The rows are
    // repacked tight because PngOfPixels expects a stride of width*3.
    const size_t dibStride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    std::vector<BYTE> pixels(static_cast<size_t>(width) * 3 * height);
    for (int y = 0; y < height; ++y) {
      std::memcpy(&pixels[static_cast<size_t>(y) * width * 3], static_cast<BYTE*>(bits) + y * dibStride,
                  static_cast<size_t>(width) * 3);
    }
    png = PngOfPixels(width, height, pixels);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return png;
}

// The thread starts in the constructor and polls every 20 ms for a window of this process with the
// given class and title. It calls look and then act from the watcher thread, while the test thread
// is usually inside the modal loop that answers the watcher's messages.
WindowWatcher::WindowWatcher(std::wstring className, std::wstring title, std::function<void(HWND)> look,
                             std::function<void(HWND)> act)
    : thread_([this, className = std::move(className), title = std::move(title), look = std::move(look),
               act = std::move(act)] {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        HWND found = nullptr;
        while (!found && std::chrono::steady_clock::now() < deadline) {
          Sleep(20);
          found = lingqiao::testing::FindProcessWindow(className, title);
        }
        if (!found) return;
        // Set before look and act run, so Wait still reports the window as found if act closes it.
        found_ = true;
        Sleep(150);  // its controls are all there once it shows; give its first paint a moment
        if (look) look(found);
        if (act) act(found);
      }) {}

WindowWatcher::~WindowWatcher() {
  if (thread_.joinable()) thread_.join();
}

bool WindowWatcher::Wait() {
  if (thread_.joinable()) thread_.join();
  return found_;
}

// Must be constructed before the step that opens the box: a modal box keeps that step from
// returning until the watcher presses `answer`.
BoxAnswer::BoxAnswer(const std::wstring& title, int answer)
    : watcher_(std::make_unique<WindowWatcher>(
          lingqiao::testing::kMessageBoxClass, title, [this](HWND box) { seen_ = lingqiao::testing::ReadBox(box); },
          [answer](HWND box) { lingqiao::testing::PressButton(box, answer); })) {}

// Joining the watcher first means seen_ is complete when it is read; found is false if no box
// appeared within kPatience.
const BoxSeen& BoxAnswer::Seen() {
  seen_.found = watcher_->Wait();
  return seen_;
}

// The run counter keeps each test's folder distinct within one process. The library gets a folder
// named c.Wexil, the file a.Wexil holding code-page bytes, and an empty b.wexil with a lowercase
// extension.
void MainWindowTest::SetUp() {
  static int run = 0;
  folder_ = std::filesystem::temp_directory_path() /
            (L"lingqiao-window-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++run));
  std::filesystem::create_directories(folder_ / L"Wexil" / L"c.Wexil");  // a folder: not listed
  std::ofstream(folder_ / L"Wexil" / L"a.Wexil", std::ios::binary) << "\xd1\xd3\xca\xb1(1000)\r\n";  // 延时(1000)
  std::ofstream(folder_ / L"Wexil" / L"b.wexil", std::ios::binary) << "";
  // A console that answers nothing: the adb server "does not start", twice, at once.
  auto console = std::make_unique<RecordingConsole>();
  console_ = console.get();
  auto adb = std::make_shared<AdbClient>(std::move(console), std::make_shared<CountingClock>(false));
  const std::string programFolder = Narrow(folder_.wstring());
  window_ = std::make_unique<MainWindow>();
  controller_ = std::make_unique<MainController>(*window_, adb,
                                                 ProgramPaths{programFolder, programFolder + "\\Orvane\\adb.exe"});
  // As where no adb server answers: the console's answers are all there is, whatever adb
  // server this machine runs.
  controller_->SetReadinessProbe([](const std::string&) { return DeviceReadiness::kUnknown; });
  BeforeStartup();
  ASSERT_TRUE(window_->Create(*controller_, SW_SHOWNORMAL));
  // Installed after Create, so every message pumped from then on goes to PreTranslate first,
  // shortcuts included.
  SetMessageFilter([window = window_.get()](MSG& msg) { return window->PreTranslate(msg); });
  SetForegroundWindow(Main());
  // Start-up counts as done once the log holds ADB开启失败 at least twice: find and rfind return
  // different positions only when there are two or more occurrences.
  ASSERT_TRUE(PumpUntil([&] { return StartupEnded(TextOf(Control(kOutputId))); })) << TextOf(Control(kOutputId));
  AwaitWorkers();
}

// WaitForWorkers blocks on a second thread while this one pumps, so messages the workers send or
// post to the window are still handled during the wait.
void MainWindowTest::AwaitWorkers() const {
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    controller_->WaitForWorkers();
    done = true;
  });
  while (!done) Pump(20);
  waiter.join();
}

bool MainWindowTest::StartupEnded(const std::wstring& log) const {
  return log.find(L"ADB开启失败") != log.rfind(L"ADB开启失败");
}

// The controller is reset before the window because it was built with a reference to *window_; the
// pump in between flushes messages left by the destroyed window.
void MainWindowTest::TearDown() {
  if (window_ && IsWindow(Main())) DestroyWindow(Main());
  SetMessageFilter(nullptr);
  Pump(20);
  if (controller_) controller_->WaitForWorkers();
  controller_.reset();
  window_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

// Searches all descendants, since controls sit inside group boxes and tab controls.
HWND MainWindowTest::Control(int id) const { return FindDescendant(Main(), id); }

std::wstring MainWindowTest::EditorText() const { return TextOf(Control(kEditorId)); }

void MainWindowTest::SetEditorText(const std::wstring& text) const {
  SendMessageW(Control(kEditorId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring MainWindowTest::StatusPanel(int panel) const {
  HWND status = Control(kStatusId);
  // The low word of SB_GETTEXTLENGTHW is the text length; one more character makes room for the
  // terminator, and the resize trims at the first null.
  std::wstring text(LOWORD(SendMessageW(status, SB_GETTEXTLENGTHW, panel, 0)) + 1, L'\0');
  SendMessageW(status, SB_GETTEXTW, panel, reinterpret_cast<LPARAM>(text.data()));
  text.resize(wcslen(text.c_str()));
  return text;
}

// The menu id is kMenuCommandBase plus the enum value. The command is sent, not posted, so a
// command that opens a modal window returns only after that window closes.
void MainWindowTest::SendCommand(Command command) const {
  SendMessageW(Main(), WM_COMMAND, MAKEWPARAM(kMenuCommandBase + static_cast<int>(command), 0), 0);
}

// Clicks the middle of the page's tab, because TCM_SETCURSEL alone sends no TCN_SELCHANGE to the
// parent.
void MainWindowTest::ClickTab(int tabsId, int page) const {
  HWND tabs = Control(tabsId);
  RECT item;
  SendMessageW(tabs, TCM_GETITEMRECT, page, reinterpret_cast<LPARAM>(&item));
  const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(tabs, WM_LBUTTONUP, 0, at);
  Pump(20);
}

}  // namespace lingqiao::ui::testing
