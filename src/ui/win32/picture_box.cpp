#include "ui/win32/picture_box.h"

#include <wincodec.h>
#include <windowsx.h>

namespace lingqiao::ui {
namespace {

constexpr wchar_t kClassName[] = L"LingqiaoPictureBox";
// wParam 0, lParam an HBITMAP (or 0) that the box takes over.
constexpr UINT kReplacePicture = WM_APP + 1;

template <typename T>
struct Released {
  T* pointer = nullptr;
  ~Released() {
    if (pointer) pointer->Release();
  }
  T** out() { return &pointer; }
  T* operator->() const { return pointer; }
};

// COM for the calling thread, for as long as the object lives, whatever the thread had.
struct ComForThisThread {
  HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  ~ComForThisThread() {
    if (SUCCEEDED(result)) CoUninitialize();
  }
};

// The picture as a 32-bit top-down DIB section; nullptr for anything the codecs refuse.
HBITMAP DecodePicture(std::span<const unsigned char> bytes) {
  if (bytes.empty() || bytes.size() > 0x7fffffff) return nullptr;
  ComForThisThread com;
  Released<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.out())))) {
    return nullptr;
  }
  Released<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())))) {
    return nullptr;
  }
  Released<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.pointer, nullptr, WICDecodeMetadataCacheOnDemand, decoder.out()))) {
    return nullptr;
  }
  Released<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.out()))) return nullptr;
  Released<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.out())) ||
      FAILED(converter->Initialize(frame.pointer, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return nullptr;
  }
  UINT width = 0, height = 0;
  if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 || width > 16384 || height > 16384) {
    return nullptr;
  }
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), static_cast<LONG>(width), -static_cast<LONG>(height), 1, 32, BI_RGB, 0, 0,
                    0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  const UINT stride = width * 4;
  if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)))) {
    DeleteObject(bitmap);
    return nullptr;
  }
  return bitmap;
}

}  // namespace

PictureBox::~PictureBox() {
  if (picture_) DeleteObject(picture_);
}

bool PictureBox::Create(HWND parent, const Place& place, int id) {
  if (!RegisterProgramClass(kClassName, Procedure, IDC_CROSS)) return false;
  return Window::Create(parent, kClassName, L"", WS_VISIBLE | WS_BORDER, 0, place, id);
}

void PictureBox::SetPicture(std::span<const unsigned char> png) const {
  HBITMAP picture = DecodePicture(png);
  if (!SendMessageW(handle(), kReplacePicture, 0, reinterpret_cast<LPARAM>(picture)) && picture) {
    DeleteObject(picture);  // the box is gone
  }
}

SIZE PictureBox::PictureSize() const { return size_; }

LRESULT CALLBACK PictureBox::Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return Dispatch<PictureBox>(hwnd, msg, wp, lp);
}

LRESULT PictureBox::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) mouseKeys_ = wp;
  switch (msg) {
    case kReplacePicture: Replace(reinterpret_cast<HBITMAP>(lp)); return 1;
    case WM_PAINT: Paint(); return 0;
    case WM_MOUSEMOVE: if (onMouseMove) onMouseMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); return 0;
    case WM_LBUTTONDOWN: SetCapture(handle()); if (onLeftButtonDown) onLeftButtonDown(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); return 0;
    case WM_LBUTTONUP: ReleaseCapture(); if (onLeftButtonUp) onLeftButtonUp(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); return 0;
    default: return DefWindowProcW(handle(), msg, wp, lp);
  }
}

void PictureBox::Replace(HBITMAP picture) {
  if (picture_) DeleteObject(picture_);
  picture_ = picture;
  size_ = {0, 0};
  BITMAP shape = {};
  if (picture_ && GetObjectW(picture_, sizeof shape, &shape)) size_ = {shape.bmWidth, shape.bmHeight};
  InvalidateRect(handle(), nullptr, TRUE);
}

void PictureBox::Mark(const RECT& rect) {
  mark_ = rect;
  marked_ = true;
  InvalidateRect(handle(), nullptr, FALSE);
}

void PictureBox::ClearMark() {
  if (!marked_) return;
  marked_ = false;
  InvalidateRect(handle(), nullptr, FALSE);
}

void PictureBox::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(handle(), &ps);
  RECT client;
  GetClientRect(handle(), &client);
  if (picture_) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, picture_);
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 0, 0, client.right, client.bottom, source, 0, 0, size_.cx, size_.cy, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  } else {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  }
  if (marked_) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT frame = {mark_.left, mark_.top, mark_.right + 1, mark_.bottom + 1};
    FrameRect(dc, &frame, red);
    DeleteObject(red);
  }
  EndPaint(handle(), &ps);
}

}  // namespace lingqiao::ui
