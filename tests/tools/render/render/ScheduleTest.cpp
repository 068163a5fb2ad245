#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "render/Schedule.h"

namespace tarrabel {
namespace {

using Kind = ScheduledEvent::Kind;

TEST(Schedule, TimesRoundToTheNearestSampleWithHalvesUp) {
    struct Case {
        double seconds;
        int rate;
        double sample;
    };
    // Times chosen to be exact in binary, so the expected samples are exact too.
    const Case cases[] = {
        {0.0, 48000, 0.0},
        {100.5 / 8192, 8192, 101.0},  // a half rounds up
        {100.25 / 8192, 8192, 100.0},
        {100.75 / 8192, 8192, 101.0},
        {99.5 / 8192, 8192, 100.0},
        {2.0, 48000, 96000.0},
        {1e300, 48000, 1e300 * 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(sampleAt(c.seconds, c.rate), c.sample);
    }
}

TEST(Schedule, TransientSettingsComeFirstThenEventsInSampleOrderPointsBeforeNotes) {
    RenderJob job;
    job.rate = 1000;
    job.length = 1.0;
    // The state carries 5 and 50; pitch bend and all-sounds-off are points at sample 0.
    job.settings = {{49, 0.5}, {5, 0.5}, {47, 0.25}, {50, 1.0}};
    job.hits = {{0.2, 40, 0.5f}, {0.0, 36, 1.0f}, {0.2, 41, 1.0f}};
    job.points = {{0.2, 7, 0.1}, {0.0, 2, 0.3}, {0.1, 3, 0.4}, {0.2, 8, 0.2}};
    const std::vector<ScheduledEvent> events = schedule(job, framesIn(*job.length, job.rate));
    using Row = std::tuple<std::int64_t, Kind, unsigned, int>;  // sample, kind, index, note
    std::vector<Row> rows;
    rows.reserve(events.size());
    for (const ScheduledEvent& e : events) {
        rows.emplace_back(e.sample, e.kind, e.kind == Kind::point ? e.index : 0u,
                          e.kind == Kind::noteOn ? e.note : 0);
    }
    const std::vector<Row> expected{
        {0, Kind::point, 49, 0},  {0, Kind::point, 47, 0},    {0, Kind::point, 2, 0},
        {0, Kind::noteOn, 0, 36}, {100, Kind::point, 3, 0},   {200, Kind::point, 7, 0},
        {200, Kind::point, 8, 0}, {200, Kind::noteOn, 0, 40}, {200, Kind::noteOn, 0, 41},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(events[3].velocity, 1.0f);
    EXPECT_EQ(events[7].velocity, 0.5f);
    EXPECT_EQ(events[2].value, 0.3);
}

// Before the end in seconds is inside, even where it rounds to the end.
TEST(Schedule, EventsFromTheEndOnAreLeftOut) {
    RenderJob job;
    job.rate = 1000;
    job.length = 0.5;  // 500 frames
    job.hits = {{0.499, 36, 1.0f}, {0.4995, 37, 1.0f}, {0.5, 38, 1.0f}, {1e300, 39, 1.0f}};
    job.points = {{0.4994, 1, 0.5}, {0.4996, 2, 0.5}};
    ASSERT_EQ(framesIn(*job.length, job.rate), 500);
    const std::vector<ScheduledEvent> events = schedule(job, 500);
    ASSERT_EQ(events.size(), 4u);
    for (const ScheduledEvent& e : events) EXPECT_EQ(e.sample, 499);
    EXPECT_EQ(events[0].index, 1u);
    EXPECT_EQ(events[1].index, 2u);
    EXPECT_EQ(events[2].note, 36);
    EXPECT_EQ(events[3].note, 37);
    job.length.reset();  // automatic: the frame count is the most it may run to
    EXPECT_EQ(schedule(job, 500).size(), 2u);
}

TEST(Schedule, LengthRoundsLikeTimes) {
    EXPECT_EQ(framesIn(100.5 / 8192, 8192), 101);
    EXPECT_EQ(framesIn(2.0, 44100), 88200);
}

TEST(Schedule, TheLastSoundingEventIsTheLatestHitOrAuditionTrigger) {
    RenderJob job;
    job.rate = 1000;
    EXPECT_EQ(lastSoundingSample(job), 0);  // the default hit
    job.hits = {{0.3, 36, 1.0f}, {0.1, 36, 1.0f}};
    EXPECT_EQ(lastSoundingSample(job), 300);
    job.points = {{0.4004, 48, 1.0}};  // an audition trigger fires a kick as well
    EXPECT_EQ(lastSoundingSample(job), 400);
    job.points.push_back({20.0, 1, 0.5});  // a level change plays nothing by itself
    EXPECT_EQ(lastSoundingSample(job), 400);
}

}  // namespace
}  // namespace tarrabel
