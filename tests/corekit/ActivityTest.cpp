#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "corekit/patterns/Activity.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace {

// Compared character for character with the logged message, so a change of wording has to be made
// in both places.
constexpr const char* NoTryerWarning = "[Activity] - You tried to start an activity which has no tryer (if no one "
                                       "checks if the activity can start, it won't start).";

// Counts warnings alone, so entries of other levels do not disturb the tests.
int Warnings() {
    int n = 0;
    for (const auto& e : Engine::Log::Entries())
        if (e.level == Engine::LogLevel::Warning) ++n;
    return n;
}

class ActivityTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::Clear();
        Engine::Time::SetTimeScale(2); // stamps must follow game time, not real time
    }
    void TearDown() override { Engine::Log::Clear(); }
    void AdvanceGameTime(int frames) {
        for (int i = 0; i < frames; ++i)
            world.RunFrame(0.25); // 0.5 s of game time each
    }
    // An approver that records its name and answers `yes`.
    TryerDelegate Approver(char name, bool yes) {
        return [this, name, yes] {
            asked += name;
            return yes;
        };
    }

    Engine::World world;
    std::string asked;
};

TEST_F(ActivityTest, AFreshActivityWarnsOnceOnTryStartAndStartsByForce) {
    Activity<> activity;
    EXPECT_FALSE(activity.TryStart());
    EXPECT_FALSE(activity.IsActive());
    // An ASSERT, because the next line reads the first entry and needs it to exist.
    ASSERT_EQ(Warnings(), 1);
    EXPECT_EQ(Engine::Log::Entries()[0].message, NoTryerWarning);

    activity.ForceStart();
    EXPECT_TRUE(activity.IsActive());
    // Still one warning: forcing a start consults no approver, so their absence is not reported.
    EXPECT_EQ(Warnings(), 1);
}

TEST_F(ActivityTest, AnApprovedStartWithoutListenersKeepsTheStartTime) {
    Activity<> activity;
    activity.SetStartTryer(Approver('a', true));
    AdvanceGameTime(2);
    EXPECT_TRUE(activity.TryStart());
    EXPECT_TRUE(activity.IsActive());
    // Game time stands at 1.0 here, yet the stamp stays 0, because it is written only when there
    // are listeners to run.
    EXPECT_EQ(activity.LastStartTime(), 0.0f);
}

TEST_F(ActivityTest, TheFirstRefusingApproverEndsTheAsking) {
    Activity<> activity;
    activity.SetStartTryer({Approver('A', true), Approver('B', false), Approver('C', true)});
    EXPECT_FALSE(activity.TryStart());
    // C is missing: the refusal by B ends the chain before it is reached.
    EXPECT_EQ(asked, "AB");
    EXPECT_FALSE(activity.IsActive());

    activity.SetStartTryer(nullptr); // an emptied chain refuses with the warning
    EXPECT_FALSE(activity.TryStart());
    EXPECT_EQ(Warnings(), 1);
}

TEST_F(ActivityTest, StartAndStopListenersSeeTheNewStateAndAreStampedInGameTime) {
    Activity<> activity;
    activity.SetStartTryer(Approver('s', true));
    activity.SetStopTryer(Approver('t', true));
    std::vector<std::string> seen;
    // The listener reads the activity while it is being started, which shows the order: the state
    // has already changed, but the stamp still holds the previous value.
    activity.AddStartListener([&] {
        seen.push_back(std::string("start ") + (activity.IsActive() ? "active" : "stopped") + " previous stamp " +
                       std::to_string(activity.LastStartTime()));
    });
    activity.AddStopListener([&] { seen.push_back(activity.IsActive() ? "stop active" : "stop stopped"); });

    AdvanceGameTime(3);
    ASSERT_TRUE(activity.TryStart());
    // Three frames of 0.5 s game time. The two that follow put the stop at 2.5, and the start
    // stamp is left alone.
    EXPECT_FLOAT_EQ(activity.LastStartTime(), 1.5f);
    AdvanceGameTime(2);
    ASSERT_TRUE(activity.TryStop());
    EXPECT_FLOAT_EQ(activity.LastEndTime(), 2.5f);
    EXPECT_FLOAT_EQ(activity.LastStartTime(), 1.5f);
    EXPECT_EQ(seen, (std::vector<std::string>{"start active previous stamp 0.000000", "stop stopped"}));
    EXPECT_EQ(asked, "st");
}

TEST_F(ActivityTest, ARunningActivityRefusesTryStartUnlessItBypassesTheState) {
    Activity<> activity;
    int starts = 0;
    activity.AddStartListener([&] { ++starts; });
    activity.SetStartTryer(Approver('a', true));
    ASSERT_TRUE(activity.TryStart());
    // Forgets the approver's first answer, so that the checks below see only later questions.
    asked.clear();

    EXPECT_FALSE(activity.TryStart());
    // The running state alone refuses the start. No approver is asked and, unlike with a missing
    // approver, no warning is logged.
    EXPECT_EQ(asked, "");
    EXPECT_EQ(Warnings(), 0);

    AdvanceGameTime(1);
    // The flag lifts only the check of the state. The approver is still asked, the listeners run
    // again and the stamp moves to 0.5.
    EXPECT_TRUE(activity.TryStart(true));
    EXPECT_EQ(asked, "a");
    EXPECT_EQ(starts, 2);
    EXPECT_FLOAT_EQ(activity.LastStartTime(), 0.5f);

    activity.ForceStart(); // running: nothing
    EXPECT_EQ(starts, 2);
    AdvanceGameTime(1);
    activity.ForceStart(true);
    EXPECT_EQ(starts, 3);
    EXPECT_FLOAT_EQ(activity.LastStartTime(), 1.0f);
}

TEST_F(ActivityTest, WithoutStopApproversOnlyForceStopStops) {
    Activity<> activity;
    int stops = 0;
    activity.AddStopListener([&] { ++stops; });
    activity.ForceStart();
    // A missing stop approver refuses the stop without a warning, in contrast to a missing start
    // approver.
    EXPECT_FALSE(activity.TryStop());
    EXPECT_TRUE(activity.IsActive());
    EXPECT_EQ(Warnings(), 0);

    activity.SetStopTryer(Approver('n', false));
    EXPECT_FALSE(activity.TryStop());
    EXPECT_TRUE(activity.IsActive());

    // Goes past the approver that has just refused, and still tells the stop listener.
    activity.ForceStop();
    EXPECT_FALSE(activity.IsActive());
    EXPECT_EQ(stops, 1);
    activity.ForceStop(); // already stopped: nothing
    EXPECT_FALSE(activity.TryStop());
    EXPECT_EQ(stops, 1);
}

TEST_F(ActivityTest, TheParameterFollowsAcceptedStartsOnly) {
    Activity<int> activity;
    std::vector<int> startGiven, stopGiven;
    // Captured by reference below, so flipping it changes the approver's answer without replacing
    // the approver.
    bool allow = false;
    activity.SetStartTryer([&](int p) {
        startGiven.push_back(p);
        return allow;
    });
    activity.SetStopTryer([&](int p) {
        stopGiven.push_back(p);
        return true;
    });
    std::vector<int> heardAtStart;
    // Reads the parameter from within the start, so it must be stored before the listeners run.
    activity.AddStartListener([&] { heardAtStart.push_back(activity.Parameter()); });

    EXPECT_FALSE(activity.TryStart(5));
    // The refused 5 was shown to the approver but not stored.
    EXPECT_EQ(activity.Parameter(), 0);
    allow = true;
    EXPECT_TRUE(activity.TryStart(5));
    EXPECT_FALSE(activity.TryStart(6)); // running: not even asked
    EXPECT_EQ(heardAtStart, std::vector<int>{5});
    // One 5 from the refused try and one from the accepted try. The 6 never reached the approver.
    EXPECT_EQ(startGiven, (std::vector<int>{5, 5}));

    activity.ForceStart(9); // running: keeps 5
    EXPECT_EQ(activity.Parameter(), 5);
    EXPECT_TRUE(activity.TryStop());
    // TryStop takes no argument; the stop approver receives the parameter stored at the start.
    EXPECT_EQ(stopGiven, std::vector<int>{5});
    // Stopping does not reset the parameter, so it can still be read afterwards.
    EXPECT_EQ(activity.Parameter(), 5);

    activity.ForceStart(9);
    EXPECT_EQ(activity.Parameter(), 9);
    EXPECT_EQ(heardAtStart, (std::vector<int>{5, 9}));
}

TEST_F(ActivityTest, AParametrisedActivityWithoutStartApproversWarns) {
    Activity<std::string> activity;
    EXPECT_FALSE(activity.TryStart("run"));
    EXPECT_EQ(Warnings(), 1);
    EXPECT_EQ(activity.Parameter(), "");
}

TEST_F(ActivityTest, AFailingListenerLeavesTheNewStateWithoutANewStamp) {
    Activity<> activity;
    activity.AddStartListener([] { throw std::runtime_error("start failed"); });
    activity.AddStopListener([] { throw std::runtime_error("stop failed"); });
    AdvanceGameTime(2);
    EXPECT_THROW(activity.ForceStart(), std::runtime_error);
    EXPECT_TRUE(activity.IsActive());
    // The exception leaves ForceStart after the state change but before the stamp, which would
    // have read 1.0.
    EXPECT_EQ(activity.LastStartTime(), 0.0f);
    // Gets as far as the stop listener only because the failed start left the activity running.
    EXPECT_THROW(activity.ForceStop(), std::runtime_error);
    EXPECT_FALSE(activity.IsActive());
    EXPECT_EQ(activity.LastEndTime(), 0.0f);
}

TEST_F(ActivityTest, RemovedListenersNoLongerRun) {
    Activity<> activity;
    int starts = 0, stops = 0;
    // Held in named Listener objects so that the same one can be passed to both the add and the
    // remove call.
    const Activity<>::Listener onStart = [&] { ++starts; };
    const Activity<>::Listener onStop = [&] { ++stops; };
    activity.AddStartListener(onStart);
    activity.AddStopListener(onStop);
    activity.RemoveStartListener(onStart);
    activity.RemoveStopListener(onStop);
    activity.ForceStart();
    activity.ForceStop();
    EXPECT_EQ(starts + stops, 0);
    EXPECT_EQ(activity.LastStartTime(), 0.0f);
}

} // namespace
