// PNG decoding with the Windows Imaging Component, the system's own codecs.
#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include "engine/png_decoder.h"

namespace lingqiao::detail {
namespace {

using Microsoft::WRL::ComPtr;

// COM for the calling thread (a script runs on a thread of its own), for as long as the
// object lives; a thread already in another apartment keeps it and COM works there too.
struct ComForThisThread {
  HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  ~ComForThisThread() {
    if (SUCCEEDED(result)) CoUninitialize();
  }
};

}  // namespace

bool DecodePngPixels(std::string_view bytes, PngImage& image) {
  if (bytes.size() > 0x7fffffff) return false;
  ComForThisThread com;
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(factory.GetAddressOf())))) {
    return false;
  }
  ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.GetAddressOf())) ||
      FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                          static_cast<DWORD>(bytes.size())))) {
    return false;
  }
  // The PNG decoder itself, not whichever codec recognises the data.
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.GetAddressOf())) ||
      FAILED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)) ||
      FAILED(decoder->GetFrame(0, frame.GetAddressOf())) ||
      FAILED(factory->CreateFormatConverter(converter.GetAddressOf())) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return false;
  }
  UINT width = 0, height = 0;
  if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 || width > kMaxPngSide ||
      height > kMaxPngSide) {
    return false;
  }
  const UINT stride = width * 4;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.rgba.assign(size_t{stride} * height, 0);
  return SUCCEEDED(converter->CopyPixels(nullptr, stride, static_cast<UINT>(image.rgba.size()), image.rgba.data()));
}

}  // namespace lingqiao::detail
