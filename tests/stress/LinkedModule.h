// The plug-in's code linked into a stress test and loaded through the project's host as
// the module it would be (Module::linked), so that processor, controller and editor are
// this program's own: the test can give the editor a scripted desk and paint it. Also the
// little measurements the stress tests print. Test threads as each test says.
#pragma once

#include <cstddef>
#include <memory>

#include "Module.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace tarrabel {
class Controller;
}

namespace tarrabel::test {

// Loaded once per program.
std::shared_ptr<Module> linkedModule();
// The controller class of this program behind an edit controller the module made.
Controller* controllerOf(Steinberg::Vst::IEditController* controller);

// Resident memory of this process in KiB, and its open file descriptors.
std::size_t residentKiB();
std::size_t openDescriptors();

}  // namespace tarrabel::test
