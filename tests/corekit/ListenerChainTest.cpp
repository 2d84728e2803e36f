#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "corekit/patterns/Callback.h"
#include "corekit/patterns/ListenerChain.h"
#include "platform/core/World.h"

namespace {

// Free functions and Ear hold no reference to the fixture, so they write through this pointer.
// SetUp aims it at the fixture's vector and TearDown clears it; calling them outside such a test
// would dereference null.
std::vector<std::string>* journal = nullptr;

void FreeA(int) { journal->push_back("freeA"); }
void FreeB(int) { journal->push_back("freeB"); }

struct Ear {
    std::string name;
    void Hear(int v) { journal->push_back(name + ":" + std::to_string(v)); }
    void Other(int) { journal->push_back(name + ".other"); }
};

struct Base {
    virtual ~Base() = default;
    virtual void Hear(int) {}
};
struct Side {
    virtual ~Side() = default;
    int side = 0;
};
// Side is listed first and holds data, so the Base part of a Derived normally has another address
// than the Derived itself. The equality case with a second base depends on that difference.
struct Derived : Side, Base {};

struct EarComponent : Engine::Component {
    int heard = 0;
    void Hear(int v) { heard += v; }
};

using Entry = Callback<void(int)>;
using Chain = ListenerChain<void(int)>;

class ListenerChainTest : public ::testing::Test {
protected:
    void SetUp() override { journal = &calls; }
    void TearDown() override { journal = nullptr; }
    std::vector<std::string> calls;
};

TEST_F(ListenerChainTest, EqualMeansTheSameFunctionOnTheSameTarget) {
    Ear a{"a"}, b{"b"};
    Derived d;
    Entry closure = [](int) {};
    struct Case {
        const char* what;
        Entry x, y;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"same free function", &FreeA, &FreeA, true},
        {"other free function", &FreeA, &FreeB, false},
        {"same method, same target", {a, &Ear::Hear}, {a, &Ear::Hear}, true},
        {"same method, other target", {a, &Ear::Hear}, {b, &Ear::Hear}, false},
        {"other method, same target", {a, &Ear::Hear}, {a, &Ear::Other}, false},
        {"target seen through a second base", {static_cast<Base&>(d), &Base::Hear}, {d, &Base::Hear}, true},
        {"a closure and its copy", closure, closure, true},
        {"two closures from equal lambdas", [](int) {}, [](int) {}, false},
        {"free function against a method", &FreeA, {a, &Ear::Hear}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.x == c.y, c.equal) << c.what;
}

TEST_F(ListenerChainTest, EmptyCallablesMakeEmptyCallbacksThatAddNothing) {
    Chain chain;
    // Three forms of nothing: nullptr, a typed null function pointer and an empty std::function.
    // Each must be recognised on the way in, or the chain would hold an entry that throws when
    // called.
    chain.Add(nullptr);
    chain.Add(Entry(static_cast<void (*)(int)>(nullptr)));
    chain.Add(std::function<void(int)>());
    EXPECT_TRUE(chain.Empty());
    EXPECT_THROW(Entry()(1), std::bad_function_call);
}

TEST_F(ListenerChainTest, AddAppendsWithDuplicatesAndRemoveTakesTheLastEqualEntry) {
    Ear a{"a"}, b{"b"};
    const Entry hearA{a, &Ear::Hear};
    Chain chain;
    chain.Add(hearA);
    chain.Add({b, &Ear::Hear});
    chain.Add(hearA);
    chain(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "b:1", "a:1"}));

    calls.clear();
    // The list is a, b, a. Taking the last equal entry leaves a, b; taking the first would leave
    // b, a, and the order of calls would show it.
    chain.Remove({a, &Ear::Hear}); // an equal callback made afresh finds it
    chain(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:2", "b:2"}));

    calls.clear();
    chain.Remove(&FreeA); // absent: nothing changes
    chain.Remove({b, &Ear::Other});
    chain(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:3", "b:3"}));

    chain.Remove(hearA);
    chain.Remove({b, &Ear::Hear});
    EXPECT_TRUE(chain.Empty());
    chain.Remove(hearA);
    EXPECT_TRUE(chain.Empty());
}

TEST_F(ListenerChainTest, ACallWalksTheChainStoredWhenItBegan) {
    Chain chain;
    Entry later = [](int v) { journal->push_back("later:" + std::to_string(v)); };
    // Declared before it is assigned, so that the lambda can capture it by reference and later ask
    // the chain to remove an entry equal to itself. The assignment has to come before Add, which
    // would otherwise get an empty callback.
    Entry self;
    self = [&](int v) {
        journal->push_back("self:" + std::to_string(v));
        chain.Remove(self);
        chain.Remove(later);
        chain.Add(&FreeA);
    };
    chain.Add(self);
    chain.Add(later);
    // The walk begins on the list self, later. Although self removes both and adds FreeA, later
    // still runs, and FreeA waits for the second call.
    chain(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"self:1", "later:1"}));

    calls.clear();
    chain(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"freeA"}));
}

TEST_F(ListenerChainTest, AClearDuringACallDoesNotCutItShort) {
    Chain chain;
    chain.Add([&](int) { chain.Clear(); });
    chain.Add(&FreeA);
    chain(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"freeA"}));
    EXPECT_TRUE(chain.Empty());
}

TEST_F(ListenerChainTest, AFailingEntryEndsTheCallAndTheFailurePassesOn) {
    Chain chain;
    chain.Add(&FreeA);
    chain.Add([](int) { throw std::runtime_error("broken listener"); });
    chain.Add(&FreeB);
    // A try block instead of EXPECT_THROW lets the test check the message too, so an exception of
    // the same type with other text would not pass.
    try {
        chain(1);
        ADD_FAILURE() << "the failure did not reach the caller";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "broken listener");
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"freeA"}));
}

TEST_F(ListenerChainTest, AChainWithResultsReturnsTheLastResult) {
    ListenerChain<int(int)> chain;
    EXPECT_FALSE(chain(5).has_value());
    int asked = 0;
    chain.Add([&](int v) {
        ++asked;
        return v + 1;
    });
    chain.Add([&](int v) {
        ++asked;
        return v * 10;
    });
    EXPECT_EQ(chain(5), 50);
    EXPECT_EQ(asked, 2);
}

TEST_F(ListenerChainTest, ApprovalStopsAtTheFirstRefusal) {
    std::string asked;
    auto answer = [&](char name, bool yes) {
        return [&asked, name, yes] {
            asked += name;
            return yes;
        };
    };
    EXPECT_TRUE(ListenerChain<bool()>().Current().Approves());
    EXPECT_TRUE((ListenerChain<bool()>{answer('a', true), answer('b', true)}.Current().Approves()));
    EXPECT_EQ(asked, "ab");
    asked.clear();
    EXPECT_FALSE(
        (ListenerChain<bool()>{answer('a', true), answer('b', false), answer('c', true)}.Current().Approves()));
    EXPECT_EQ(asked, "ab");
}

TEST_F(ListenerChainTest, ACopyKeepsTheListAsItWas) {
    Chain chain{&FreeA};
    Chain copy = chain;
    chain.Add(&FreeB);
    copy(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"freeA"}));
}

TEST_F(ListenerChainTest, AMemberOfADestroyedComponentFailsLikeAnyMissingReference) {
    Engine::World world;
    auto& ear = world.CreateObject("ear").AddComponent<EarComponent>();
    const Entry hear{ear, &EarComponent::Hear};
    Chain chain;
    chain.Add(hear);
    chain(4);
    EXPECT_EQ(ear.heard, 4);

    // One frame is run after Destroy before the component is expected to be gone. The ref turning
    // false confirms it, so the throw below comes from the dead target. The plain reference ear
    // must not be used from here on.
    Engine::Ref<EarComponent> ref(ear);
    world.Destroy(ear);
    world.RunFrame(1.0 / 60);
    ASSERT_FALSE(ref);
    EXPECT_THROW(chain(1), Engine::MissingReference);
    // The kept callback still names the listener, so it can be taken out.
    chain.Remove(hear);
    EXPECT_TRUE(chain.Empty());
}

TEST_F(ListenerChainTest, ChangesFromSeveralThreadsAreAllKept) {
    constexpr int Threads = 4;
    constexpr int PerThread = 100;
    Chain chain;
    std::atomic<bool> go{false};
    std::atomic<long> called{0};
    // A reader walks whole lists while the writers change the chain.
    std::thread reader([&] {
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < 200; ++i)
            chain(1);
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([&] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < PerThread; ++i) {
                Entry e = [&called](int v) { called += v; };
                chain.Add(e);
                chain.Add(e);
                chain.Remove(e);
            }
        });
    }
    go = true;
    for (auto& w : writers)
        w.join();
    reader.join();
    EXPECT_EQ(chain.Current().Size(), static_cast<size_t>(Threads * PerThread));
}

} // namespace
