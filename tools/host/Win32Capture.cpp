/*
 * Copies a window's pixels into a Screenshot and writes a Screenshot as a PNG file. copyClientArea
 * blits from the window into a 32-bit memory bitmap and takes the pixels from there; writePng
 * starts GDI+, looks up the PNG encoder, wraps the pixels in a bitmap and saves it. The two share
 * only the Screenshot's layout: top row first, one 32-bit word a pixel, no padding between rows.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// GDI+ needs the Windows types first.
#include <gdiplus.h>

#include <cstring>
#include <vector>

#include "Win32Capture.h"

namespace tarrabel {
namespace {

// GDI+ for one screenshot; the host holds no session between them.
class GdiplusSession {
public:
    GdiplusSession() {
        const Gdiplus::GdiplusStartupInput input;
        // 0 marks a session that did not start, which running() reports and the destructor leaves
        // alone.
        if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) token = 0;
    }
    ~GdiplusSession() {
        if (token != 0) Gdiplus::GdiplusShutdown(token);
    }
    // A copy would shut the same token down twice.
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    bool running() const { return token != 0; }

private:
    ULONG_PTR token = 0;
};

bool pngEncoder(CLSID& clsid) {
    UINT count = 0;
    UINT bytes = 0;
    if (Gdiplus::DllExports::GdipGetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0)
        return false;
    // Sized in bytes, not in structures, because the strings the structures point to lie in the
    // same buffer. MimeType is therefore valid only while the buffer lives.
    std::vector<std::uint8_t> buffer(bytes);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::DllExports::GdipGetImageEncoders(count, bytes, codecs) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType != nullptr && std::wcscmp(codecs[i].MimeType, L"image/png") == 0) {
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

bool writePng(const std::filesystem::path& png, const Screenshot& shot, std::string& error) {
    // Declared first so that GDI+ outlives the bitmap made below.
    GdiplusSession session;
    CLSID encoder{};
    if (!session.running() || !pngEncoder(encoder)) {
        error = "GDI+ offers no PNG encoder";
        return false;
    }
    Gdiplus::GpBitmap* bitmap = nullptr;
    // The bitmap uses shot's pixels in place, so they must stay alive until GdipDisposeImage. This
    // pixel format ignores the top byte.
    if (Gdiplus::DllExports::GdipCreateBitmapFromScan0(
            shot.width, shot.height, shot.width * 4, PixelFormat32bppRGB,
            reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(shot.pixels.data())),
            &bitmap) != Gdiplus::Ok) {
        error = "cannot make a GDI+ bitmap of the screenshot";
        return false;
    }
    const Gdiplus::GpStatus saved =
        Gdiplus::DllExports::GdipSaveImageToFile(bitmap, png.wstring().c_str(), &encoder, nullptr);
    Gdiplus::DllExports::GdipDisposeImage(bitmap);
    if (saved != Gdiplus::Ok) {
        error = "cannot save " + png.string();
        return false;
    }
    return true;
}

bool copyClientArea(HWND child, int width, int height, Screenshot& shot) {
    const HDC source = GetDC(child);
    if (source == nullptr) return false;
    const HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;
    if (memory != nullptr && bitmap != nullptr && bits != nullptr) {
        // The old object is selected back below, since a bitmap still selected in a device context
        // cannot be deleted.
        const HGDIOBJ previous = SelectObject(memory, bitmap);
        copied = BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY) != 0;
        // GDI may batch the blit; the flush finishes it before bits is read directly.
        GdiFlush();
        SelectObject(memory, previous);
        if (copied) {
            const auto* pixels = static_cast<const std::uint32_t*>(bits);
            shot.width = width;
            shot.height = height;
            shot.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
            // The top byte carries no usable alpha after the blit, so each pixel is made opaque:
            // 0x00336699 becomes 0xFF336699.
            for (std::uint32_t& pixel : shot.pixels) pixel |= 0xFF000000u;
        }
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    ReleaseDC(child, source);
    return copied;
}

}  // namespace tarrabel
