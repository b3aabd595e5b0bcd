#include "ui/win32/html_view.h"

namespace orvane::ui::win32::detail {
namespace {

// Whether the system has an HTML engine: its HTML document object can be created.
bool HtmlEngineAvailable() {
    static const bool available = [] {
        if (FAILED(OleInitialize(nullptr)))
            return false;
        // CLSID_HTMLDocument
        const CLSID document = {
            0x25336920, 0x03F9, 0x11cf, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};
        IUnknown* object = nullptr;
        if (FAILED(CoCreateInstance(document, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                    reinterpret_cast<void**>(&object))) ||
            !object)
            return false;
        object->Release();
        return true;
    }();
    return available;
}

}  // namespace

HWND CreateHtmlView(HWND parent, const RECT& box, const std::wstring& url) {
    if (!HtmlEngineAvailable())
        return nullptr;
    static const auto init = []() -> BOOL(WINAPI*)() {
        HMODULE atl = LoadLibraryW(L"atl.dll");
        if (!atl)
            return nullptr;
        return reinterpret_cast<BOOL(WINAPI*)()>(
            reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit")));
    }();
    if (!init || !init())
        return nullptr;
    HWND view = CreateWindowExW(0, L"AtlAxWin", url.c_str(), WS_CHILD | WS_VISIBLE, box.left,
                                box.top, box.right - box.left, box.bottom - box.top, parent,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    // Without an HTML engine the host window exists but holds no control.
    if (view && !GetWindow(view, GW_CHILD)) {
        DestroyWindow(view);
        return nullptr;
    }
    return view;
}

}  // namespace orvane::ui::win32::detail
