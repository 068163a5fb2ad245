#include "ClapGuiHost.h"

namespace tarrabel {

#if defined(_WIN32)
constexpr const char* windowApi = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* windowApi = CLAP_WINDOW_API_X11;
#endif

bool ClapGuiHost::create() {
    if (isCreated || !gui_->is_api_supported(plugin(), windowApi, false)) return false;
    isCreated = gui_->create(plugin(), windowApi, false);
    return isCreated;
}

void ClapGuiHost::destroy() {
    if (!isCreated) return;
    gui_->destroy(plugin());
    isCreated = false;
}

bool ClapGuiHost::setSize(uint32_t width, uint32_t height) {
    resizeWindow(width, height);
    return gui_->set_size(plugin(), width, height);
}

}  // namespace tarrabel
