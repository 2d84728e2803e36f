#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "corekit/patterns/Attempt.h"
#include "platform/core/World.h"

namespace {

class AttemptTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Time::SetTimeScale(2); }
    void AdvanceGameTime(int frames) {
        for (int i = 0; i < frames; ++i)
            world.RunFrame(0.25); // 0.5 s of game time each
    }
    TryerDelegate Tryer(char name, bool yes) {
        return [this, name, yes] {
            asked += name;
            return yes;
        };
    }

    Engine::World world;
    std::string asked;
};

TEST_F(AttemptTest, WithoutATryerATryFailsAndTellsNobody) {
    Attempt<> attempt;
    int heard = 0;
    attempt.AddListener([&] { ++heard; });
    EXPECT_FALSE(attempt.Try());
    attempt.SetTryer(Tryer('a', true));
    // Setting null takes the approving tryer away again, and the attempt fails as if none had ever
    // been set.
    attempt.SetTryer(nullptr);
    EXPECT_FALSE(attempt.Try());
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(asked, "");
}

TEST_F(AttemptTest, AnApprovedTryWithoutListenersSucceedsWithoutAStamp) {
    Attempt<> attempt;
    attempt.SetTryer(Tryer('a', true));
    AdvanceGameTime(1);
    EXPECT_TRUE(attempt.Try());
    // The try succeeds at game time 0.5, but with no listener to run the stamp keeps its initial
    // 0.
    EXPECT_EQ(attempt.LastExecutionTime(), 0.0f);
}

TEST_F(AttemptTest, ListenersRunOnlyOnApprovalAndAreStampedInGameTime) {
    Attempt<> attempt;
    bool yes = false;
    int heard = 0;
    // Captures the flag by reference, so the same tryer can refuse first and approve later.
    attempt.SetTryer([&] { return yes; });
    attempt.AddListener([&] { ++heard; });
    EXPECT_FALSE(attempt.Try());
    EXPECT_EQ(heard, 0);

    yes = true;
    AdvanceGameTime(3);
    EXPECT_TRUE(attempt.Try());
    EXPECT_EQ(heard, 1);
    EXPECT_FLOAT_EQ(attempt.LastExecutionTime(), 1.5f);
}

// A chain of tryers is called as one function: all are asked and the last answer decides.
TEST_F(AttemptTest, TheLastTryerOfAChainDecides) {
    struct Case {
        std::vector<bool> answers;
        bool succeeds;
        std::string asked;
    };
    const std::vector<Case> cases = {
        {{false, true}, true, "ab"},
        {{true, false}, false, "ab"},
        {{true, true}, true, "ab"},
        {{true, false, true}, true, "abc"},
    };
    for (const Case& c : cases) {
        ListenerChain<bool()> tryers;
        for (size_t i = 0; i < c.answers.size(); ++i)
            tryers.Add(Tryer(static_cast<char>('a' + i), c.answers[i]));
        Attempt<> attempt;
        attempt.SetTryer(tryers);
        asked.clear();
        EXPECT_EQ(attempt.Try(), c.succeeds) << c.asked;
        EXPECT_EQ(asked, c.asked);
    }
}

TEST_F(AttemptTest, ArgumentsReachTheTryerAndEveryListener) {
    Attempt<int, std::string> buy;
    int coins = 50;
    std::vector<std::string> receipts;
    buy.SetTryer([&](int price, const std::string&) { return coins >= price; });
    const Attempt<int, std::string>::Listener pay = [&](int price, const std::string&) { coins -= price; };
    buy.AddListener(pay);
    buy.AddListener(
        [&](int price, const std::string& item) { receipts.push_back(item + " " + std::to_string(price)); });

    EXPECT_TRUE(buy.Try(30, "saw"));
    EXPECT_FALSE(buy.Try(30, "plane"));
    EXPECT_EQ(coins, 20);
    EXPECT_EQ(receipts, std::vector<std::string>{"saw 30"});

    buy.RemoveListener(pay);
    EXPECT_TRUE(buy.Try(5, "file"));
    EXPECT_EQ(coins, 20);
    EXPECT_EQ(receipts, (std::vector<std::string>{"saw 30", "file 5"}));
}

TEST_F(AttemptTest, AFailingListenerEndsTheTryWithoutAStamp) {
    Attempt<int> attempt;
    int later = 0;
    attempt.SetTryer([](int) { return true; });
    attempt.AddListener([](int) { throw std::runtime_error("listener failed"); });
    attempt.AddListener([&](int v) { later += v; });
    AdvanceGameTime(1);
    EXPECT_THROW(attempt.Try(1), std::runtime_error);
    // The listeners run in the order they were added, so the exception from the first keeps the
    // second from running.
    EXPECT_EQ(later, 0);
    // The stamp is written after the listeners, so the exception skips it and it stays 0 instead
    // of 0.5.
    EXPECT_EQ(attempt.LastExecutionTime(), 0.0f);
}

} // namespace
