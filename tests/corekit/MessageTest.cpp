#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "corekit/patterns/Message.h"
#include "platform/core/World.h"

namespace {

class MessageTest : public ::testing::Test {
protected:
    // Game time runs at twice the real time, so a stamp taken from wall or unscaled time would differ.
    void SetUp() override { Engine::Time::SetTimeScale(2); }
    void AdvanceGameTime(int frames) {
        for (int i = 0; i < frames; ++i)
            world.RunFrame(0.25);
    }
    Callback<void()> Note(const std::string& name) {
        return [this, name] { calls.push_back(name); };
    }

    Engine::World world;
    std::vector<std::string> calls;
};

TEST_F(MessageTest, SendTimeIsTheGameTimeOfTheLastSendThatReachedAListener) {
    Message<> message;
    message.Send();
    EXPECT_EQ(message.LastCallTime(), 0.0f);

    message.AddListener(Note("a"));
    AdvanceGameTime(5);
    // Checks the clock itself first, so that a wrong stamp below can be told from a wrong clock.
    ASSERT_FLOAT_EQ(Engine::Time::time(), 2.5f);
    message.Send();
    EXPECT_FLOAT_EQ(message.LastCallTime(), 2.5f);
    EXPECT_EQ(calls, std::vector<std::string>{"a"});

    message.Clear();
    // The clock moves on to 3.0, but the next send reaches nobody, so the stamp has to stay at
    // 2.5.
    AdvanceGameTime(1);
    message.Send();
    EXPECT_FLOAT_EQ(message.LastCallTime(), 2.5f);
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
}

TEST_F(MessageTest, AListenerAddedTwiceIsCalledTwiceUntilRemovedTwice) {
    Message<> message;
    const auto a = Note("a");
    message.AddListener(a);
    message.AddListener(a);
    message.Send();
    EXPECT_EQ(calls.size(), 2u);

    message.RemoveListener(a);
    calls.clear();
    message.Send();
    EXPECT_EQ(calls.size(), 1u);

    message.RemoveListener(a);
    message.RemoveListener(a); // no longer there: nothing happens
    calls.clear();
    message.Send();
    EXPECT_TRUE(calls.empty());
}

TEST_F(MessageTest, RemovingTakesTheMostRecentEqualListener) {
    Message<> message;
    const auto a = Note("a");
    message.AddListener(a);
    message.AddListener(Note("b"));
    message.AddListener(a);
    // From a, b, a the last a goes, which leaves a, b. The removal after it names a fresh closure
    // that equals no entry and changes nothing.
    message.RemoveListener(a);
    message.RemoveListener(Note("never added"));
    message.Send();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
}

TEST_F(MessageTest, AListenerRemovedDuringASendIsStillCalledInThatSend) {
    Message<> message;
    const auto later = Note("later");
    // The removal changes the list for later sends only; the send in progress keeps walking the
    // list it began with.
    message.AddListener([&] {
        calls.push_back("first");
        message.RemoveListener(later);
    });
    message.AddListener(later);
    message.Send();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "later"}));
    calls.clear();
    message.Send();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

TEST_F(MessageTest, EveryListenerGetsTheSameArgumentsUntilOneFails) {
    Message<std::string> message;
    message.AddListener([&](std::string v) {
        calls.push_back("L1 " + v);
        v += " changed"; // a listener's own copy
    });
    message.AddListener([&](const std::string& v) { calls.push_back("L2 " + v); });
    message.Send("v");
    EXPECT_EQ(calls, (std::vector<std::string>{"L1 v", "L2 v"}));

    Message<std::string> failing;
    failing.AddListener([](const std::string&) { throw std::runtime_error("L1 failed"); });
    failing.AddListener([&](const std::string& v) { calls.push_back("L2 " + v); });
    calls.clear();
    EXPECT_THROW(failing.Send("v"), std::runtime_error);
    EXPECT_TRUE(calls.empty());
}

struct Scoreboard {
    std::vector<std::string> lines;
    void OnScore(int points, const std::string& who, float at) {
        lines.push_back(who + " " + std::to_string(points) + " at " + std::to_string(static_cast<int>(at)));
    }
};

TEST_F(MessageTest, ThreeArgumentsReachAMemberFunctionInOrder) {
    Scoreboard board;
    Message<int, std::string, float> scored;
    scored.AddListener({board, &Scoreboard::OnScore});
    scored.Send(120, "ann", 3.0f);
    // Built anew from the same object and method, this callback equals the one added, so it takes
    // that one out and the second send adds no line.
    scored.RemoveListener({board, &Scoreboard::OnScore});
    scored.Send(1, "bob", 4.0f);
    EXPECT_EQ(board.lines, std::vector<std::string>{"ann 120 at 3"});
}

TEST_F(MessageTest, AFailingListenerEndsASendAfterTheTimeIsRecorded) {
    Message<> message;
    message.AddListener([] { throw std::runtime_error("failed"); });
    message.AddListener(Note("after"));
    AdvanceGameTime(2);
    EXPECT_THROW(message.Send(), std::runtime_error);
    // The stamp is written before the listeners run: 2 frames * 0.25 * 2 = 1.0 stays recorded
    // although the first listener throws.
    EXPECT_FLOAT_EQ(message.LastCallTime(), 1.0f);
    EXPECT_TRUE(calls.empty());
}

} // namespace
