#include "HostController.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "public.sdk/source/common/memorystream.h"

namespace tarrabel {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// A stream over a copy of `bytes`, positioned at the start.
IPtr<MemoryStream> readStream(const std::vector<uint8_t>& bytes) {
    auto stream = owned(new MemoryStream);
    if (!bytes.empty()) {
        int32 written = 0;
        stream->write(const_cast<uint8_t*>(bytes.data()), static_cast<int32>(bytes.size()),
                      &written);
        stream->seek(0, IBStream::kIBSeekSet, nullptr);
    }
    return stream;
}

std::vector<uint8_t> contents(MemoryStream& stream) {
    const auto* data = reinterpret_cast<const uint8_t*>(stream.getData());
    return data ? std::vector<uint8_t>(data, data + stream.getSize()) : std::vector<uint8_t>{};
}

}  // namespace

std::unique_ptr<HostController> HostController::create(const std::shared_ptr<Module>& module,
                                                       PluginInstance& processor,
                                                       std::string& error, Forwarding forwarding) {
    error.clear();
    if (!module) {
        error = "No module.";
        return nullptr;
    }
    TUID controllerClass{};
    if (processor.component()->getControllerClassId(controllerClass) != kResultOk) {
        error = "The processor names no controller class.";
        return nullptr;
    }
    if (module->findClass(controllerClass) == nullptr) {
        error = "The module has no class with the processor's controller class id.";
        return nullptr;
    }
    std::unique_ptr<HostController> host(new HostController(module, processor));
    host->editController = module->createInstance<IEditController>(controllerClass);
    if (!host->editController) {
        error = "The factory did not create the controller.";
        return nullptr;
    }
    if (host->editController->initialize(processor.hostContext()) != kResultOk) {
        error = "The controller's initialize failed.";
        return nullptr;
    }
    host->initialized = true;
    host->forwarding = forwarding;
    host->listParameters();

    host->processorPoint = FUnknownPtr<IConnectionPoint>(processor.component());
    host->controllerPoint = FUnknownPtr<IConnectionPoint>(host->editController);
    if (host->processorPoint && host->controllerPoint) {
        host->processorPoint->connect(host->controllerPoint);
        host->controllerPoint->connect(host->processorPoint);
        host->connected = true;
    }

    if (host->editController->setComponentHandler(host.get()) != kResultOk) {
        error = "The controller refused the component handler.";
        return nullptr;
    }
    host->mapping = FUnknownPtr<IMidiMapping>(host->editController);
    host->presets = FUnknownPtr<IPresetAccess>(host->editController);
    if (host->pushComponentState() != kResultOk) {
        error = "The controller refused the processor's state.";
        return nullptr;
    }
    return host;
}

HostController::~HostController() {
    if (connected) {
        controllerPoint->disconnect(processorPoint);
        processorPoint->disconnect(controllerPoint);
    }
    mapping = nullptr;
    presets = nullptr;
    if (editController) {
        if (initialized) {
            editController->setComponentHandler(nullptr);
            editController->terminate();
        }
        editController = nullptr;
    }
}

void HostController::listParameters() {
    const bool hostEditing = FUnknownPtr<IEditControllerHostEditing>(editController) != nullptr;
    const int32 count = editController->getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        ParameterInfo info{};
        if (editController->getParameterInfo(i, info) != kResultOk) continue;
        if ((info.flags & ParameterInfo::kIsProgramChange) != 0) continue;
        if (hostEditing ||
            (info.flags & (ParameterInfo::kCanAutomate | ParameterInfo::kIsReadOnly)) != 0)
            listed.insert(info.id);
    }
}

bool HostController::forwards(ParamID id) const {
    return forwarding == Forwarding::every || listed.count(id) != 0;
}

tresult HostController::pushComponentState() {
    std::vector<uint8_t> bytes;
    if (processor.getState(bytes) != kResultOk) return kResultFalse;
    auto stream = readStream(bytes);
    return editController->setComponentState(stream);
}

tresult HostController::getControllerState(std::vector<uint8_t>& bytes) {
    auto stream = owned(new MemoryStream);
    const tresult result = editController->getState(stream);
    bytes = contents(*stream);
    return result;
}

tresult HostController::setControllerState(const std::vector<uint8_t>& bytes) {
    auto stream = readStream(bytes);
    return editController->setState(stream);
}

bool HostController::saveProject(Project& project, std::string& error) {
    error.clear();
    if (processor.getState(project.componentState) != kResultOk) {
        error = "The processor's getState failed.";
        return false;
    }
    if (getControllerState(project.controllerState) != kResultOk) {
        error = "The controller's getState failed.";
        return false;
    }
    return true;
}

bool HostController::openProject(const Project& project, std::string& error) {
    error.clear();
    if (processor.setState(project.componentState) != kResultOk) {
        error = "The processor's setState failed.";
        return false;
    }
    auto componentStream = readStream(project.componentState);
    if (editController->setComponentState(componentStream) != kResultOk) {
        error = "The controller's setComponentState failed.";
        return false;
    }
    if (setControllerState(project.controllerState) != kResultOk) {
        error = "The controller's setState failed.";
        return false;
    }
    return true;
}

const ClassRecord* HostController::processorClass() const {
    return module->findClass(kVstAudioEffectClass);
}

bool HostController::saveVstPreset(std::string_view category, VstPreset& preset,
                                   std::string& error) {
    const ClassRecord* record = processorClass();
    if (record == nullptr) {
        error = "The module has no audio processor class.";
        return false;
    }
    Project states;
    if (!saveProject(states, error)) return false;
    preset.classId = classIdText(record->cid);
    preset.componentState = std::move(states.componentState);
    preset.controllerState = std::move(states.controllerState);
    preset.metaInfo =
        metaInfoXml({presetTitle(), std::string(category), record->name, record->subCategories});
    return true;
}

bool HostController::loadVstPreset(const VstPreset& preset, std::string& error) {
    error.clear();
    const ClassRecord* record = processorClass();
    if (record == nullptr || preset.classId != classIdText(record->cid)) {
        error = "The preset is for another plug-in (class " + preset.classId + ").";
        return false;
    }
    Project before;
    if (!saveProject(before, error)) return false;
    if (openProject({preset.componentState, preset.controllerState}, error)) return true;
    std::string ignored;
    openProject(before, ignored);
    return false;
}

bool HostController::addMidiController(std::int64_t sample, int32 busIndex, int16 channel,
                                       CtrlNumber number, double value) {
    if (!mapping) return false;
    ParamID id = 0;
    if (mapping->getMidiControllerAssignment(busIndex, channel, number, id) != kResultOk)
        return false;
    processor.addParameterPoint(sample, id, value);
    return true;
}

bool HostController::loadFactoryPreset(int index, std::string& error) {
    error.clear();
    if (!presets) {
        error = "The controller offers no factory presets.";
        return false;
    }
    if (presets->loadFactoryPreset(index) != kResultOk) {
        error = "There is no factory preset " + std::to_string(index + 1) + ".";
        return false;
    }
    return true;
}

std::string HostController::presetTitle() const {
    if (!presets) return {};
    char title[1024] = {};  // names are at most 512 bytes, plus the modified mark
    if (presets->getPresetTitle(title, sizeof title) != kResultOk) return {};
    return title;
}

// The performed value goes to the processor at the start of the next block (a position
// already processed is queued there); the begin/end brackets only mark the gesture.
tresult PLUGIN_API HostController::beginEdit(ParamID id) {
    return record({HandlerCall::beginEdit, id, 0});
}

tresult PLUGIN_API HostController::performEdit(ParamID id, ParamValue valueNormalized) {
    if (forwards(id)) processor.addParameterPoint(processor.position(), id, valueNormalized);
    return record({HandlerCall::performEdit, id, valueNormalized});
}

tresult PLUGIN_API HostController::endEdit(ParamID id) {
    return record({HandlerCall::endEdit, id, 0});
}

tresult PLUGIN_API HostController::restartComponent(int32 flags) {
    return record({HandlerCall::restartComponent, 0, double(flags)});
}

tresult PLUGIN_API HostController::setDirty(TBool state) {
    dirtyState = state != 0;
    return record({HandlerCall::setDirty, 0, dirtyState ? 1.0 : 0.0});
}

tresult PLUGIN_API HostController::requestOpenEditor(FIDString /*name*/) {
    record({HandlerCall::requestOpenEditor, 0, 0});
    return kResultFalse;  // this host has no windows
}

tresult PLUGIN_API HostController::startGroupEdit() {
    return record({HandlerCall::startGroupEdit, 0, 0});
}

tresult PLUGIN_API HostController::finishGroupEdit() {
    return record({HandlerCall::finishGroupEdit, 0, 0});
}

tresult HostController::record(HandlerCall call) {
    recorded.push_back(call);
    return kResultOk;
}

tresult PLUGIN_API HostController::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IComponentHandler::iid)) {
        addRef();
        *obj = static_cast<IComponentHandler*>(this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(iid, IComponentHandler2::iid)) {
        addRef();
        *obj = static_cast<IComponentHandler2*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API HostController::addRef() { return ++references; }

uint32 PLUGIN_API HostController::release() { return --references; }

}  // namespace tarrabel
