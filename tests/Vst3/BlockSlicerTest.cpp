// The processor's block slicer on its own, over small fake point queues and event lists:
// what is applied at which sample, in which order, and where each span of samples ends.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Core/FactoryPresets.h"
#include "Vst3/BlockSlicer.h"

namespace tarrabel {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Interfaces that live on the stack of a test: no counting, no other interface.
#define TARRABEL_FAKE_UNKNOWN                                            \
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override { \
        *obj = nullptr;                                                  \
        return kNoInterface;                                             \
    }                                                                    \
    uint32 PLUGIN_API addRef() override { return 1; }                    \
    uint32 PLUGIN_API release() override { return 1; }

struct Point {
    int32 offset;
    ParamValue value;
};

// Claims `claimed` points (default: as many as it has); reading past its points fails.
struct FakeQueue final : IParamValueQueue {
    FakeQueue(ParamID id, std::vector<Point> points, int32 claimed = -1)
        : id(id), points(std::move(points)), claimed(claimed) {}
    ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override {
        return claimed >= 0 ? claimed : static_cast<int32>(points.size());
    }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override {
        if (index < 0 || index >= static_cast<int32>(points.size())) return kResultFalse;
        offset = points[static_cast<std::size_t>(index)].offset;
        value = points[static_cast<std::size_t>(index)].value;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint(int32, ParamValue, int32&) override { return kResultFalse; }
    TARRABEL_FAKE_UNKNOWN

    ParamID id;
    std::vector<Point> points;
    int32 claimed;
};

struct FakeChanges : IParameterChanges {
    int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(queues.size()); }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override {
        return queues[static_cast<std::size_t>(index)];
    }
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID&, int32&) override {
        return nullptr;
    }
    TARRABEL_FAKE_UNKNOWN

    std::vector<IParamValueQueue*> queues;  // null entries allowed
};

// Events whose sampleOffset is given and whose noteId names them; claims `claimed` events.
struct FakeEvents : IEventList {
    explicit FakeEvents(std::vector<int32> offsets, int32 claimed = -1) : claimed(claimed) {
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            Event e{};
            e.sampleOffset = offsets[i];
            e.type = Event::kNoteOnEvent;
            e.noteOn.noteId = static_cast<int32>(i);
            events.push_back(e);
        }
    }
    int32 PLUGIN_API getEventCount() override {
        return claimed >= 0 ? claimed : static_cast<int32>(events.size());
    }
    tresult PLUGIN_API getEvent(int32 index, Event& e) override {
        if (index < 0 || index >= static_cast<int32>(events.size())) return kResultFalse;
        e = events[static_cast<std::size_t>(index)];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent(Event&) override { return kResultFalse; }
    TARRABEL_FAKE_UNKNOWN

    std::vector<Event> events;
    int32 claimed;
};

// Drives a block the processor's way and writes down what happens: "p<id>=<value>@<k>",
// "e<n>@<k>" and "[begin,end)" for each span.
std::string slice(IParameterChanges* changes, IEventList* events, int32 numSamples) {
    std::ostringstream log;
    int32 at = 0;
    auto point = [&](ParamID id, ParamValue value) {
        log << "p" << id << "=" << static_cast<int>(value * 100 + 0.5) << "@" << at << " ";
    };
    auto event = [&](const Event& e) { log << "e" << e.noteOn.noteId << "@" << at << " "; };
    BlockSlicer slicer(changes, events, numSamples);
    if (numSamples == 0) {
        slicer.applyDue(0, point, event);
        return log.str();
    }
    while (at < numSamples) {
        const int32 end = slicer.applyDue(at, point, event);
        log << "[" << at << "," << end << ") ";
        at = end;
    }
    return log.str();
}

TEST(BlockSlicer, AppliesPointsThenEventsAtTheirSamplesAndSpansBetween) {
    FakeQueue level(1, {{0, 0.1}, {5, 0.2}, {5, 0.3}, {12, 0.4}});
    FakeQueue pitch(2, {{5, 0.5}, {40, 0.6}});  // the second point lies past the block
    FakeChanges changes;
    changes.queues = {&level, &pitch};
    FakeEvents events({3, 5, 5, 16});
    EXPECT_EQ(slice(&changes, &events, 16),
              "p1=10@0 [0,3) e0@3 [3,5) p1=20@5 p1=30@5 p2=50@5 e1@5 e2@5 [5,12) p1=40@12 "
              "[12,16) ");
}

TEST(BlockSlicer, AnEmptyBlockAppliesEverything) {
    FakeQueue level(1, {{0, 0.1}, {900, 0.2}});
    FakeChanges changes;
    changes.queues = {&level};
    FakeEvents events({7, 5000});
    EXPECT_EQ(slice(&changes, &events, 0), "p1=10@0 p1=20@0 e0@0 e1@0 ");
}

TEST(BlockSlicer, OffsetsBeforeTheSpanAreDueAtOnceAndNothingMeansOneSpan) {
    FakeQueue late(3, {{-4, 0.1}, {2, 0.2}, {1, 0.3}});  // out of order: applied when reached
    FakeChanges changes;
    changes.queues = {&late};
    EXPECT_EQ(slice(&changes, nullptr, 8), "p3=10@0 [0,2) p3=20@2 p3=30@2 [2,8) ");
    EXPECT_EQ(slice(nullptr, nullptr, 8), "[0,8) ");
    FakeChanges none;
    FakeEvents noEvents({});
    EXPECT_EQ(slice(&none, &noEvents, 8), "[0,8) ");
}

TEST(BlockSlicer, SkipsQueuesItCannotUse) {
    FakeQueue outOfRange(52, {{0, 0.9}});
    FakeQueue empty(4, {});
    FakeQueue unreadable(5, {}, 2);               // claims two points, reading the first fails
    FakeQueue lying(6, {{0, 0.1}, {3, 0.2}}, 4);  // the third point cannot be read
    FakeQueue good(7, {{2, 0.7}});
    FakeChanges changes;
    changes.queues = {&outOfRange, nullptr, &empty, &unreadable, &lying, &good};
    EXPECT_EQ(slice(&changes, nullptr, 6), "p6=10@0 [0,2) p7=70@2 [2,3) p6=20@3 [3,6) ");
}

TEST(BlockSlicer, HoldsAtMost52Queues) {
    std::vector<FakeQueue> queues;
    queues.reserve(54);
    for (int i = 0; i < 54; ++i) queues.emplace_back(i % 51, std::vector<Point>{{i, 0.01 * i}});
    FakeChanges changes;
    for (FakeQueue& q : queues) changes.queues.push_back(&q);
    const std::string log = slice(&changes, nullptr, 60);
    EXPECT_NE(log.find("p0=51@51 "), std::string::npos);
    EXPECT_EQ(log.find("@52 "), std::string::npos);  // queues 53 and 54 were never taken
    EXPECT_EQ(log.find("@53 "), std::string::npos);
}

// A program change (parameter 51) is the program's 47 sound values at its offset, in the
// queue order of the others: a later queue's point at that offset wins.
TEST(BlockSlicer, AProgramChangeIsTheFactoryPresetsSoundAtItsOffset) {
    FakeQueue program(51, {{3, 6 / 19.0}});
    FakeQueue output(45, {{3, 0.25}});
    FakeChanges changes;
    changes.queues = {&program, &output};
    std::ostringstream expected;
    expected << "[0,3) ";
    for (unsigned i = 0; i < soundParamCount; ++i) {
        expected << "p" << i << "=" << static_cast<int>(presets()[6].values[i] * 100 + 0.5)
                 << "@3 ";
    }
    expected << "p45=25@3 [3,8) ";
    EXPECT_EQ(slice(&changes, nullptr, 8), expected.str());
}

TEST(BlockSlicer, EventsStopAtTheFirstUnreadableOne) {
    FakeEvents events({1, 2}, 3);  // claims three
    EXPECT_EQ(slice(nullptr, &events, 4), "[0,1) e0@1 [1,2) e1@2 [2,4) ");
    FakeEvents none({4}, 0);  // claims none
    EXPECT_EQ(slice(nullptr, &none, 6), "[0,6) ");
}

}  // namespace
}  // namespace tarrabel
