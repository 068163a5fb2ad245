// The module as a host first sees it: its exports, the factory and its class records,
// the class ids and instance creation.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "ModuleFixture.h"
#include "ProjectVersion.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;
using Bytes = std::array<unsigned char, 16>;

// The ids as each platform's SDK lays out the four words: COM order on Windows.
#ifdef _WIN32
constexpr Bytes processorBytes{0x9A, 0x6D, 0xE7, 0x3A, 0x52, 0x75, 0xF4, 0x87,
                               0x8F, 0xA1, 0x75, 0x2F, 0x5C, 0xE5, 0x30, 0x5A};
// As with the processor id, the first eight bytes differ from the other layout and the last eight
// agree: the word 0xEB9995B4 is stored reversed as B4 95 99 EB, and 0xCEC114A5 as two reversed
// halves, C1 CE and A5 14.
constexpr Bytes controllerBytes{0xB4, 0x95, 0x99, 0xEB, 0xC1, 0xCE, 0xA5, 0x14,
                                0xA1, 0xED, 0xCF, 0x13, 0xBC, 0xCA, 0x23, 0x1F};
#else
// Here the four words are stored with their high byte first, so 0x3AE76D9A reads 3A E7 6D 9A. An
// id changed in one branch must be changed in the other too, by the same rule.
constexpr Bytes processorBytes{0x3A, 0xE7, 0x6D, 0x9A, 0x75, 0x52, 0x87, 0xF4,
                               0x8F, 0xA1, 0x75, 0x2F, 0x5C, 0xE5, 0x30, 0x5A};
constexpr Bytes controllerBytes{0xEB, 0x99, 0x95, 0xB4, 0xCE, 0xC1, 0x14, 0xA5,
                                0xA1, 0xED, 0xCF, 0x13, 0xBC, 0xCA, 0x23, 0x1F};
#endif

// A TUID parameter decays to a pointer, so sizeof id would give the pointer's size; the length
// comes from the array instead. The copy makes ids comparable with == and printable by gtest when
// they differ.
Bytes bytesOf(const TUID id) {
    Bytes bytes{};
    std::memcpy(bytes.data(), id, bytes.size());
    return bytes;
}

// The result points into the array passed in, so that array must outlive the use of the id.
const char* asId(const Bytes& bytes) { return reinterpret_cast<const char*>(bytes.data()); }

class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        module = loadedModule();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use module and
        // factory without checking them again.
        ASSERT_TRUE(module);
        factory = module->factory();
    }
    std::shared_ptr<Module> module;
    // Borrowed from the module: no reference is taken here, which the exact counts in the
    // reference test depend on.
    IPluginFactory* factory = nullptr;
};

TEST_F(FactoryTest, ExportsOnlyThePlatformsEntryPoints) {
    EXPECT_NE(module->symbol("GetPluginFactory"), nullptr);
#ifdef _WIN32
    EXPECT_NE(module->symbol("InitDll"), nullptr);
    EXPECT_NE(module->symbol("ExitDll"), nullptr);
    // The other platform's entry point must be absent as well, so that a build exporting both sets
    // of names fails.
    EXPECT_EQ(module->symbol("ModuleEntry"), nullptr);
#else
    EXPECT_NE(module->symbol("ModuleEntry"), nullptr);
    EXPECT_NE(module->symbol("ModuleExit"), nullptr);
    EXPECT_EQ(module->symbol("InitDll"), nullptr);
#endif
    // Module-internal functions stay inside.
    EXPECT_EQ(module->symbol("InitModule"), nullptr);
    EXPECT_EQ(module->symbol("DeinitModule"), nullptr);
}

TEST_F(FactoryTest, SecondCallReturnsTheSameFactoryWithOneMoreReference) {
    auto getFactory = reinterpret_cast<GetFactoryProc>(module->symbol("GetPluginFactory"));
    ASSERT_NE(getFactory, nullptr);
    // Taken before the second call, so that a factory function which registers its classes on
    // every call shows up as a larger count at the end.
    const int32 classesBefore = factory->countClasses();

    IPluginFactory* again = getFactory();
    EXPECT_EQ(again, factory);
    // The module holds one reference and the call above one more.
    EXPECT_EQ(factory->addRef(), 3u);
    EXPECT_EQ(factory->release(), 2u);
    // Gives back the reference that getFactory returned. The counts run 1 for the module, 2 after
    // getFactory, 3 after addRef, then 2 and 1. Leaving one out would raise the count for later
    // tests in this process, and a smart pointer to the factory held across these lines would
    // break them too.
    EXPECT_EQ(again->release(), 1u);
    EXPECT_EQ(factory->countClasses(), classesBefore) << "classes registered twice";
}

TEST_F(FactoryTest, ModuleLoadedAgainAndUnloadedKeepsWorking) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::string error;
        // Both again and plugin end with the round, plugin first because it is declared later, so
        // an instance goes before the handle it was created from. The fixture's own handle stays
        // open throughout.
        std::shared_ptr<Module> again = Module::load(bundlePath(), error);
        ASSERT_TRUE(again) << error;
        EXPECT_EQ(again->factory(), factory) << "one module, one factory";
        EXPECT_EQ(again->classes().size(), module->classes().size());
        std::unique_ptr<PluginInstance> plugin = PluginInstance::create(again, error);
        ASSERT_TRUE(plugin) << error;
        ASSERT_TRUE(plugin->setup(testRate, 64, Vst::kSample32, error)) << error;
        // Rendering a note, not just creating the instance, shows that the module's code and data
        // still work in every round.
        plugin->addNoteOn(0, 36, 1.0f);
        EXPECT_GT(peak(renderMono(*plugin, 2400), 0, 2400), 0.05);
    }
    // The first module still works after the others went.
    std::string error;
    EXPECT_TRUE(PluginInstance::create(module, error)) << error;
}

TEST_F(FactoryTest, DescribesTheVendor) {
    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Hollowfen");
    EXPECT_STREQ(info.url, "");
    EXPECT_STREQ(info.email, "");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    // A null record must be answered with an error code, not written through.
    EXPECT_EQ(factory->getFactoryInfo(nullptr), kInvalidArgument);
}

TEST_F(FactoryTest, ListsTheProcessorThenTheController) {
    struct Expected {
        const Bytes* cid;
        const char* category;
        const char* name;
        uint32 classFlags;
        const char* subCategories;
    };
    const Expected expected[] = {
        {&processorBytes, "Audio Module Class", "Tarrabel", 1, "Instrument|Drum"},
        {&controllerBytes, "Component Controller Class", "Tarrabel Controller", 0, ""},
    };
    // Both counts are fatal assertions because the loop below indexes the host's list and the
    // factory with 0 and 1; with a shorter list it would read past the end.
    ASSERT_EQ(module->classes().size(), 2u);
    ASSERT_EQ(factory->countClasses(), 2);
    for (int32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // This is the host's own copy of the class data; the calls further down ask the factory
        // directly, so a mistake in the host's reading can be told from one in the factory.
        const ClassRecord& record = module->classes()[static_cast<std::size_t>(i)];
        const Expected& want = expected[i];
        EXPECT_EQ(bytesOf(record.cid), *want.cid);
        EXPECT_EQ(record.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ(record.category, want.category);
        EXPECT_EQ(record.name, want.name);
        EXPECT_EQ(record.classFlags, want.classFlags);
        EXPECT_EQ(record.subCategories, want.subCategories);
        EXPECT_EQ(record.vendor, "");
        EXPECT_EQ(record.version, versionString);
        EXPECT_EQ(record.sdkVersion, sdkVersionString);

        // The first-generation and the Unicode records agree with it.
        PClassInfo info;
        ASSERT_EQ(factory->getClassInfo(i, &info), kResultOk);
        EXPECT_EQ(bytesOf(info.cid), *want.cid);
        EXPECT_STREQ(info.category, want.category);
        EXPECT_STREQ(info.name, want.name);
        // The smart pointer queries the factory for the newer interface and is null if that fails.
        // It releases its reference at the end of each pass, which keeps the factory's count
        // balanced.
        FUnknownPtr<IPluginFactory3> factory3(factory);
        ASSERT_TRUE(factory3);
        PClassInfoW wide;
        ASSERT_EQ(factory3->getClassInfoUnicode(i, &wide), kResultOk);
        EXPECT_EQ(bytesOf(wide.cid), *want.cid);
        // The wide name is read up to its terminating zero and compared with the narrow one
        // widened char by char, which is correct only while the names stay ASCII.
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.name)),
                  std::u16string(want.name, want.name + std::strlen(want.name)));
        const std::string sdk = sdkVersionString;
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.sdkVersion)),
                  std::u16string(sdk.begin(), sdk.end()));
    }
}

TEST_F(FactoryTest, RefusesClassIndicesOutsideTheList) {
    FUnknownPtr<IPluginFactory3> factory3(factory);
    ASSERT_TRUE(factory3);
    // Just below the range, just past its end and far outside it: with two classes 0 and 1 are
    // valid, so countClasses() gives 2, the index an off-by-one check would let through.
    for (int32 index : {-1, factory->countClasses(), 1000}) {
        SCOPED_TRACE(index);
        PClassInfo info;
        PClassInfo2 info2;
        PClassInfoW infoW;
        EXPECT_EQ(factory->getClassInfo(index, &info), kInvalidArgument);
        EXPECT_EQ(factory3->getClassInfo2(index, &info2), kInvalidArgument);
        EXPECT_EQ(factory3->getClassInfoUnicode(index, &infoW), kInvalidArgument);
    }
    EXPECT_EQ(factory3->setHostContext(nullptr), kResultOk);
}

TEST_F(FactoryTest, ProcessorNamesTheControllerClassInTheSdkByteOrder) {
    IPtr<Vst::IComponent> processor = module->createInstance<Vst::IComponent>(asId(processorBytes));
    ASSERT_TRUE(processor);
    TUID cid{};
    // A host passes this id on to the factory to create the matching controller, so it must equal
    // the registered one byte for byte, in this platform's order.
    ASSERT_EQ(processor->getControllerClassId(cid), kResultOk);
    EXPECT_EQ(bytesOf(cid), controllerBytes);
    EXPECT_NE(processorBytes, controllerBytes);
}

TEST_F(FactoryTest, CreatesOnlyKnownClassesWithInterfacesTheyHave) {
    const TUID& processorIid = Vst::IAudioProcessor::iid.toTUID();
    // Starts as a non-null marker that is never dereferenced: the null checks after the failed
    // calls then prove that the factory cleared the pointer.
    void* object = reinterpret_cast<void*>(1);

    const Bytes unknown{};
    EXPECT_EQ(factory->createInstance(asId(unknown), processorIid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);

    // The call before has nulled the pointer, so the marker is set again; otherwise the next null
    // check would pass without the factory doing anything.
    object = reinterpret_cast<void*>(1);
    // The class is known here but the interface belongs to the separate controller class, and the
    // answer is the same code as for an unknown class.
    EXPECT_EQ(
        factory->createInstance(asId(processorBytes), Vst::IEditController::iid.toTUID(), &object),
        kNoInterface);
    EXPECT_EQ(object, nullptr);

    EXPECT_EQ(factory->createInstance(asId(processorBytes), processorIid, nullptr),
              kInvalidArgument);

    ASSERT_EQ(factory->createInstance(asId(processorBytes), processorIid, &object), kResultOk);
    ASSERT_NE(object, nullptr);
    // The cast from void* is right only because the object was requested under this very
    // interface's id; any other interface needs its own query.
    auto* processor = static_cast<Vst::IAudioProcessor*>(object);
    // The caller holds the only reference.
    processor->addRef();
    // Creation leaves one reference and addRef makes two, so the releases return 1 and then 0.
    // After the second the pointer must not be used.
    EXPECT_EQ(processor->release(), 1u);
    EXPECT_EQ(processor->release(), 0u);
}

TEST_F(FactoryTest, ProcessorAnswersItsInterfaces) {
    IPtr<Vst::IComponent> processor = module->createInstance<Vst::IComponent>(asId(processorBytes));
    ASSERT_TRUE(processor);
    struct Case {
        const char* name;
        // A reference, because TUID is an array and a member array cannot be initialized from
        // another one.
        const TUID& iid;
        bool answered;
    };
    const Case cases[] = {
        {"FUnknown", FUnknown::iid.toTUID(), true},
        {"IPluginBase", IPluginBase::iid.toTUID(), true},
        {"IComponent", Vst::IComponent::iid.toTUID(), true},
        {"IAudioProcessor", Vst::IAudioProcessor::iid.toTUID(), true},
        {"IProcessContextRequirements", Vst::IProcessContextRequirements::iid.toTUID(), true},
        {"IConnectionPoint", Vst::IConnectionPoint::iid.toTUID(), true},
        {"IEditController", Vst::IEditController::iid.toTUID(), false},
        {"IPluginFactory", IPluginFactory::iid.toTUID(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* object = nullptr;
        const tresult result = processor->queryInterface(c.iid, &object);
        // Compared as yes or no, so a refusal may carry any error code, but the code and the
        // pointer must agree with each other.
        EXPECT_EQ(result == kResultOk, c.answered);
        EXPECT_EQ(object != nullptr, c.answered);
        // A successful query adds a reference that has to be returned, or the processor would
        // outlive its smart pointer. The cast works for all the interfaces listed, since each
        // begins with FUnknown's methods.
        if (object != nullptr) static_cast<FUnknown*>(object)->release();
    }
}

}  // namespace
}  // namespace tarrabel::test
