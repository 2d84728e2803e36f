// Searches by type follow every change in place: each case checks FindAll/FindFirst against the
// rule itself (components of live objects active in the hierarchy, in creation order).
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/core/World.h"

using namespace Engine;

namespace {

// What each part found by type from its OnDestroyed, by label.
std::map<std::string, std::vector<std::string>>& SeenOnDestroyed() {
    // Outlives a single test, so SetUp clears it. Otherwise labels reused by several tests would
    // show old results.
    static std::map<std::string, std::vector<std::string>> seen;
    return seen;
}

struct Part : Component {
    std::string label;
    // Defined further down, because its body searches for Part and needs the complete type and the
    // Found template.
    void OnDestroyed() override;
};
// Derives from Part so that one component has to show up in both the Part and the Chip results.
struct Chip final : Part {};
struct Tag final : Component {};

template <class T> std::vector<std::string> Found() {
    std::vector<std::string> out;
    for (auto& r : FindAll<T>())
        out.push_back(r->label);
    return out;
}

// Searches while the part is being destroyed and stores the result under its label. A second part
// with the same label would overwrite the entry, so the tests that read it use distinct labels.
void Part::OnDestroyed() { SeenOnDestroyed()[label] = Found<Part>(); }

class Search : public ::testing::Test {
protected:
    void SetUp() override {
        world.clock().fixedDeltaTime = 1.0;
        SeenOnDestroyed().clear();
    }
    template <class T = Part> T& Add(SceneObject& o, const std::string& label) {
        T& p = o.AddComponent<T>();
        p.label = label;
        created.emplace_back(&p);
        return p;
    }
    // The rule, worked out from what the test made, in the order it made it.
    template <class T> std::vector<std::string> Expected() const {
        std::vector<std::string> out;
        for (auto& p : created) {
            if (p && p->sceneObject().activeInHierarchy() && dynamic_cast<T*>(p.Get())) out.push_back(p->label);
        }
        return out;
    }
    void ExpectFollowsTheRule(const std::string& when) {
        EXPECT_EQ(Found<Part>(), Expected<Part>()) << when;
        EXPECT_EQ(Found<Chip>(), Expected<Chip>()) << when;
        auto first = FindFirst<Part>();
        auto all = Expected<Part>();
        EXPECT_EQ(first ? first->label : "", all.empty() ? "" : all.front()) << when;
    }

    World world;
    std::vector<Ref<Part>> created;
};

TEST_F(Search, DerivedTypesAreFoundThroughTheBaseInCreationOrderWhicheverTypeWasSearchedFirst) {
    auto& a = world.CreateObject("a");
    Add<Chip>(a, "chip1");
    EXPECT_EQ(Found<Chip>(), (std::vector<std::string>{"chip1"})); // the Chip list comes first
    Add(a, "part1");
    Add<Chip>(a, "chip2");
    // The Part list is built after chips were already sorted into the Chip list; new chips go in both.
    EXPECT_EQ(Found<Part>(), (std::vector<std::string>{"chip1", "part1", "chip2"}));
    // A search for each type has already run by now, so this chip must be added to results that
    // exist, at the end of both.
    Add<Chip>(world.CreateObject("b"), "chip3");
    EXPECT_EQ(Found<Part>(), (std::vector<std::string>{"chip1", "part1", "chip2", "chip3"}));
    EXPECT_EQ(Found<Chip>(), (std::vector<std::string>{"chip1", "chip2", "chip3"}));
    // A type with no components gives an empty result, not an error.
    EXPECT_EQ(world.FindAll<Tag>().size(), 0u);
}

TEST_F(Search, AComponentAddedToAnOlderObjectComesAfterOlderComponentsAndDisabledOnesAreFound) {
    auto& older = world.CreateObject("older");
    auto& newer = world.CreateObject("newer");
    Add(newer, "n1");
    EXPECT_EQ(Found<Part>(), (std::vector<std::string>{"n1"}));
    // Order follows the creation of components, not of their objects: o1 sits on the older object
    // but comes after n1.
    Add(older, "o1").SetEnabled(false);
    auto& hidden = world.CreateObject("hidden");
    hidden.SetActive(false);
    // Added while its object is hidden, so it is missing from the next search and turns up in its
    // creation place once the object is activated.
    Add(hidden, "h1");
    EXPECT_EQ(Found<Part>(), (std::vector<std::string>{"n1", "o1"}));
    hidden.SetActive(true);
    EXPECT_EQ(Found<Part>(), (std::vector<std::string>{"n1", "o1", "h1"}));
}

TEST_F(Search, DeactivatedSubtreesLeaveAndComeBackInTheirPlace) {
    auto& root = world.CreateObject("root");
    auto& branch = world.CreateObject("branch");
    branch.transform().SetParent(&root.transform());
    auto& leaf = world.CreateObject("leaf");
    leaf.transform().SetParent(&branch.transform());
    Add(root, "r");
    Add(branch, "b");
    Add<Chip>(leaf, "l");
    Add(world.CreateObject("tail"), "t");
    ExpectFollowsTheRule("start");

    // Hides b and also l, whose object is still active itself but sits below the branch.
    branch.SetActive(false);
    ExpectFollowsTheRule("branch off");
    EXPECT_EQ(Found<Part>(), (std::vector<std::string>{"r", "t"}));
    branch.SetActive(true); // back within the frame
    EXPECT_EQ(Found<Part>(), (std::vector<std::string>{"r", "b", "l", "t"}));

    root.SetActive(false);
    // Switched off while its parent is already off, so nothing visible changes now. It matters
    // when the root returns: r and b come back and l must not.
    leaf.SetActive(false);
    // Lets a whole frame pass with the parts hidden, unlike the round trip above, which stayed
    // within one frame.
    world.RunFrame(1.0 / 60);
    root.SetActive(true);
    ExpectFollowsTheRule("root back, leaf still off");
    leaf.SetActive(true);
    EXPECT_EQ(Found<Part>(), (std::vector<std::string>{"r", "b", "l", "t"}));

    // Many round trips without a frame in between.
    for (int i = 0; i < 50; ++i) {
        root.SetActive(false);
        root.SetActive(true);
        // Toggles the leaf on even passes. The last pass is i = 49, so the leaf ends inactive and
        // the rule expects r, b and t.
        leaf.SetActive(i % 2 == 0);
    }
    ExpectFollowsTheRule("after toggling");
}

TEST_F(Search, DestroyedComponentsLeaveAtOnceWhileTheFrameGoesOn) {
    struct Remover : Component {
        std::vector<Ref<SceneObject>> victims;
        std::vector<std::string> before, after;
        void OnFrame() override {
            if (victims.empty()) return;
            before = Found<Part>();
            for (auto& v : victims)
                World::Current().DestroyNow(*v);
            victims.clear();
            after = Found<Part>();
        }
    };
    std::vector<Ref<SceneObject>> objects;
    for (char i = '0'; i < '6'; ++i) {
        auto& o = world.CreateObject(std::string{'o', i});
        Add(o, std::string{'p', i});
        objects.emplace_back(&o);
    }
    auto& remover = world.CreateObject("remover").AddComponent<Remover>();
    remover.victims = {objects[1], objects[4]};
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(remover.before, (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4", "p5"}));
    EXPECT_EQ(remover.after, (std::vector<std::string>{"p0", "p2", "p3", "p5"}));

    // Deferred: found until the frame ends, while newer parts keep coming in behind.
    world.Destroy(*objects[2]);
    Add(world.CreateObject("late"), "late");
    EXPECT_EQ(Found<Part>(), (std::vector<std::string>{"p0", "p2", "p3", "p5", "late"}));
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(Found<Part>(), (std::vector<std::string>{"p0", "p3", "p5", "late"}));
    ExpectFollowsTheRule("after the deferred destroy");
}

TEST_F(Search, APartBeingDestroyedNoLongerFindsItselfNorThePartsOfItsTreeBeforeIt) {
    auto& parent = world.CreateObject("parent");
    auto& child = world.CreateObject("child");
    child.transform().SetParent(&parent.transform());
    // Outside the destroyed tree and older than its parts, so it must appear in every list
    // recorded below.
    Add(world.CreateObject("stay"), "stay");
    Add(parent, "a");
    Add(parent, "b");
    Add(child, "c");
    world.DestroyNow(parent);
    // Each part leaves the search just before its own OnDestroyed. They go in the order a, b, c,
    // so a still sees b and c, b sees c, and c sees just the part outside the tree.
    EXPECT_EQ(SeenOnDestroyed()["a"], (std::vector<std::string>{"stay", "b", "c"}));
    EXPECT_EQ(SeenOnDestroyed()["b"], (std::vector<std::string>{"stay", "c"}));
    EXPECT_EQ(SeenOnDestroyed()["c"], (std::vector<std::string>{"stay"}));
    EXPECT_EQ(Found<Part>(), (std::vector<std::string>{"stay"}));
}

TEST_F(Search, ALoadedSceneReplacesTheOldOnesPartsAndKeptObjectsStay) {
    world.SetSceneSource([](World& w, const std::string& path, Scene& staging) {
        for (int i = 0; i < 3; ++i) {
            auto& o = w.CreateObject(path + std::to_string(i), &staging);
            o.AddComponent<Part>().label = path + std::to_string(i);
            // The middle object carries two parts, so the expected order is first0, first1,
            // firstchip, first2: a chip stands right behind the part made before it.
            if (i == 1) o.AddComponent<Chip>().label = path + "chip";
        }
    });
    auto& kept = world.CreateObject("kept");
    Add<Chip>(kept, "kept");
    Add(world.CreateObject("old"), "old");
    KeepAcrossLoads(kept);
    // These parts are made by the scene source and not through Add, so the created list does not
    // know them. This test therefore compares with written-out lists.
    EXPECT_EQ(Found<Part>(), (std::vector<std::string>{"kept", "old"}));
    world.LoadScene("first");
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(Found<Part>(), (std::vector<std::string>{"kept", "first0", "first1", "firstchip", "first2"}));
    EXPECT_EQ(Found<Chip>(), (std::vector<std::string>{"kept", "firstchip"}));
    world.LoadScene("second");
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(Found<Part>(), (std::vector<std::string>{"kept", "second0", "second1", "secondchip", "second2"}));
    EXPECT_EQ(Found<Chip>(), (std::vector<std::string>{"kept", "secondchip"}));
}

// Random changes of every kind, checked after each one and across frames, so holes, compaction
// and renumbering all happen in between searches.
TEST_F(Search, FollowsTheRuleThroughRandomChanges) {
    std::mt19937 random(7);
    std::vector<Ref<SceneObject>> objects;
    auto pick = [&]() -> SceneObject* {
        std::vector<SceneObject*> live;
        for (auto& o : objects) {
            if (o) live.push_back(o.Get());
        }
        return live.empty() ? nullptr : live[random() % live.size()];
    };
    int made = 0;
    for (int step = 0; step < 1500; ++step) {
        const std::string name = std::to_string(made++);
        SceneObject* o = pick();
        switch (random() % 9) {
        case 0:
        case 1: {
            auto& n = world.CreateObject("o" + name);
            objects.emplace_back(&n);
            if (random() % 2) Add(n, name);
            if (o && random() % 2) n.transform().SetParent(&o->transform());
            break;
        }
        case 2:
            if (o && random() % 3)
                Add<Chip>(*o, name);
            else if (o)
                Add(*o, name);
            break;
        case 3:
            if (o) o->SetActive(!o->activeSelf());
            break;
        case 4:
            if (o) world.Destroy(*o);
            break;
        case 5:
            if (o) world.DestroyNow(*o);
            break;
        case 6:
            if (o) {
                if (auto p = o->GetComponent<Part>()) world.DestroyNow(*p);
            }
            break;
        case 7:
            if (o) {
                SceneObject* to = pick();
                if (to && to != o && !to->transform().IsChildOf(o->transform()))
                    o->transform().SetParent(&to->transform());
                else
                    o->transform().SetParent(nullptr);
            }
            break;
        default:
            world.RunFrame(1.0 / 60);
            break;
        }
        ExpectFollowsTheRule("step " + std::to_string(step));
        if (HasFailure()) break;
    }
}

} // namespace
