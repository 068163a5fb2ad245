// The editor's window as a test double: it records what the editor asks of it, in itself
// and in a log kept over all windows of one fixture. Everything on the test's thread.
#pragma once

#include <utility>
#include <vector>

#include "Editor/EditorWindow.h"

namespace tarrabel::test {

// What the editor did with its windows, over all windows of one fixture.
struct WindowLog {
    bool refuseOpen = false;  // the platform cannot make a window
    int opened = 0;
    int destroyed = 0;
    int invalidations = 0;
    int captures = 0;
    int releases = 0;
    std::vector<std::pair<int, int>> openSizes;
    std::vector<std::pair<int, int>> resizes;
    void* parent = nullptr;
    int alive() const { return opened - destroyed; }
};

class ScriptedWindow final : public EditorWindow {
public:
    explicit ScriptedWindow(WindowLog& log) : log(log) { ++log.opened; }
    ~ScriptedWindow() override { ++log.destroyed; }

    int invalidations = 0;
    int captures = 0;
    int releases = 0;
    int leaveRequests = 0;

    void invalidate() override {
        ++invalidations;
        ++log.invalidations;
    }
    void resize(int width, int height) override { log.resizes.emplace_back(width, height); }
    void captureMouse() override {
        ++captures;
        ++log.captures;
    }
    void releaseMouse() override {
        ++releases;
        ++log.releases;
    }
    void trackMouseLeave() override { ++leaveRequests; }

private:
    WindowLog& log;
};

}  // namespace tarrabel::test
