/*
 * Runs components' Reflect with visitors and checks that the attribute records passed beside a
 * field are collected under that field, while a plain field visitor is unaffected by them. Two
 * library components are checked for the titles they declare, and Tuned, a component local to the
 * test, carries the remaining record kinds. A test creates its component in its own world, fills
 * an AttributeCollector through Reflect, and then looks the records up by record type and field
 * name.
 */
#include <gtest/gtest.h>

#include <string>

#include "corekit/extensions/CanvasReferenceScaler.h"
#include "corekit/extensions/ClampAttribute.h"
#include "corekit/extensions/CustomHeaderAttribute.h"
#include "corekit/extensions/GroupAttribute.h"
#include "corekit/extensions/MultilineCustom.h"
#include "corekit/extensions/ReadOnlyAttribute.h"
#include "corekit/extensions/TagAttribute.h"
#include "corekit/input/InputPanel.h"
#include "platform/core/World.h"
#include "platform/reflect/AttributeCollector.h"

using namespace CoreKit;
using Engine::AttributeCollector;

namespace {

TEST(CoreKitAttributes, TheInputPanelsEventsCarryTheirTitles) {
    Engine::World world;
    InputPanel& panel = world.CreateObject("panel").AddComponent<InputPanel>();
    AttributeCollector attributes;
    panel.Reflect(attributes);

    const std::pair<const char*, const char*> titles[] = {{"OnDragFullInfo", "Full Info Events"},
                                                          {"OnDragDelta", "Delta Event"},
                                                          {"OnDragPosition", "Position Events"},
                                                          {"OnPointerDownEvent", "Pointer Events"}};
    // The panel reflects twelve slots but only four of them carry a record, so this equal count
    // rules out a record on any further field.
    ASSERT_EQ(attributes.entries.size(), std::size(titles));
    for (const auto& [field, title] : titles) {
        const auto* header = attributes.Find<CustomHeaderAttribute>(field);
        // Find gives null when the field has no record of that type, so this has to stop the test
        // before the pointer is used.
        ASSERT_TRUE(header) << field;
        EXPECT_EQ(header->Name(), title);
        EXPECT_TRUE(header->IsTitle());
    }

    // Readers that do not ask for attributes see the same fields as before.
    Engine::FieldCollector fields;
    panel.Reflect(fields);
    EXPECT_EQ(fields.slots.size(), 12u);
    EXPECT_STREQ(fields.slots[0].name, "OnDragFullInfo");
}

TEST(CoreKitAttributes, TheCanvasReferenceScalersResolutionCarriesItsTitle) {
    Engine::World world;
    auto& scaler = world.CreateObject("canvas").AddComponent<CanvasReferenceScaler>();
    AttributeCollector attributes;
    scaler.Reflect(attributes);
    ASSERT_EQ(attributes.entries.size(), 1u);
    const auto* header = attributes.Find<CustomHeaderAttribute>("mainReferenceResolution");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Name(), "Canvas Reference Setup");
    EXPECT_TRUE(header->IsTitle());
}

// One field per record, as a component of game code would carry them.
struct Tuned : Engine::Component {
    float speed = 1;
    std::string note;
    std::string targetTag;
    int32_t count = 0;
    float hidden = 0;
    void Reflect(Engine::Fields& f) override {
        // Two records on one field become two entries: speed 2, note 1, targetTag 1, count 2 and
        // hidden 1 make the seven expected below.
        f("speed", speed, CustomHeaderAttribute("Motion"), ClampAttribute(0.5f, 4));
        f("note", note, MultilineCustom());
        f("targetTag", targetTag, TagAttribute());
        f("count", count, ReadOnlyAttribute(), GroupAttribute("Totals"));
        // With no text the prefix stays empty and the "only if not expanded" flag is off; passing
        // "Totals" for count turns it on.
        f("hidden", hidden, GroupAttribute());
    }
};

TEST(CoreKitAttributes, EachRecordKeepsItsDataWithItsField) {
    Engine::World world;
    Tuned& tuned = world.CreateObject("tuned").AddComponent<Tuned>();
    AttributeCollector a;
    tuned.Reflect(a);
    ASSERT_EQ(a.entries.size(), 7u);

    ASSERT_TRUE(a.Find<CustomHeaderAttribute>("speed"));
    EXPECT_EQ(a.Find<CustomHeaderAttribute>("speed")->Name(), "Motion");
    EXPECT_FALSE(a.Find<CustomHeaderAttribute>("speed")->IsTitle());
    ASSERT_TRUE(a.Find<ClampAttribute>("speed"));
    EXPECT_EQ(a.Find<ClampAttribute>("speed")->ClampLimits(), Engine::Vector2(0.5f, 4));
    ASSERT_TRUE(a.Find<MultilineCustom>("note"));
    EXPECT_EQ(a.Find<MultilineCustom>("note")->Lines(), 3);
    EXPECT_TRUE(a.Find<TagAttribute>("targetTag"));
    EXPECT_TRUE(a.Find<ReadOnlyAttribute>("count"));
    ASSERT_TRUE(a.Find<GroupAttribute>("count"));
    EXPECT_EQ(a.Find<GroupAttribute>("count")->PrefixText(), "Totals");
    EXPECT_TRUE(a.Find<GroupAttribute>("count")->OnlyShowPrefixIfNotExpanded());
    ASSERT_TRUE(a.Find<GroupAttribute>("hidden"));
    EXPECT_EQ(a.Find<GroupAttribute>("hidden")->PrefixText(), "");
    EXPECT_FALSE(a.Find<GroupAttribute>("hidden")->OnlyShowPrefixIfNotExpanded());
    // Find returns null in both cases: a known field without this record type, and a name that was
    // never reflected.
    EXPECT_FALSE(a.Find<ReadOnlyAttribute>("speed"));
    EXPECT_FALSE(a.Find<ClampAttribute>("missing"));

    // The records only describe: the field values are untouched by them.
    tuned.speed = 9;
    Engine::FieldCollector fields;
    tuned.Reflect(fields);
    // Slots follow the order of the calls in Reflect, so slot 0 is speed. Its value is an untyped
    // pointer to the member, and the cast must match the declared type of that member.
    EXPECT_EQ(*static_cast<float*>(fields.slots[0].value), 9);
}

} // namespace
