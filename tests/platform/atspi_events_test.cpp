// What readers are told when a new tree replaces the last one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/atspi_events.hpp"

using namespace fernlark;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = AtspiEvent::Kind;

namespace {

// The parent is a position in the tree's node list, not an id. With the root first in the list,
// children pass 0 although the root's id is 1, and -1 marks the root itself.
AccessibleNode node(std::uint32_t id, int parent, std::string name, std::uint16_t states = 0) {
    AccessibleNode n;
    n.id = id;
    n.parent = parent;
    n.name = std::move(name);
    n.states = states;
    return n;
}

AccessibleTree tree(std::vector<AccessibleNode> nodes) { return AccessibleTree{std::move(nodes), 0, 0}; }

}  // namespace

TEST(AtspiEvents, TheFirstTreeAndAnUnchangedTreeTellNothing) {
    const AccessibleTree t = tree({node(1, -1, "Fernlark"), node(2, 0, "Start")});
    // A null previous tree stands for the start, when there is nothing to compare with.
    EXPECT_THAT(atspi_events(nullptr, t), IsEmpty());
    EXPECT_THAT(atspi_events(&t, t), IsEmpty());
}

TEST(AtspiEvents, ObjectsThatComeAndGoAreReportedToTheirParentAtTheirPlace) {
    const AccessibleTree before = tree({node(1, -1, "F"), node(2, 0, "Reset"), node(3, 0, "Timer reset"), node(4, 0, "Undo")});
    const AccessibleTree after = tree({node(1, -1, "F"), node(2, 0, "Reset"), node(5, 0, "Extra Focus")});
    // Removals are told from the back: id 4 at place 2, then id 3 at place 1. Each place is thus
    // still right for a reader that applies the events one by one. The addition follows, with its
    // place in the new tree. The source is the parent's id, 1.
    EXPECT_THAT(atspi_events(&before, after),
                ElementsAre(AtspiEvent{Kind::ChildRemoved, 1, 4, 2, {}, false}, AtspiEvent{Kind::ChildRemoved, 1, 3, 1, {}, false},
                            AtspiEvent{Kind::ChildAdded, 1, 5, 1, {}, true}));
}

TEST(AtspiEvents, NamesStatesAndFocus) {
    using namespace accessible_state;
    const AccessibleTree before = tree({node(1, -1, "Fernlark"), node(2, 0, "Sound", kChecked | kEnabled | kFocused),
                                        node(3, 0, "Start", kEnabled)});
    const AccessibleTree after = tree({node(1, -1, "Focus Time · 25:00 – Fernlark"), node(2, 0, "Sound", kEnabled),
                                       node(3, 0, "Pause", kEnabled | kFocused)});
    // Events follow the order of the nodes, and within a node the name comes before the states.
    // Enabled is set on both sides and so gives no event. Gaining focus gives a state change and a
    // separate Focus event; losing it gives only the state change.
    EXPECT_THAT(atspi_events(&before, after),
                ElementsAre(AtspiEvent{Kind::NameChanged, 1, 0, 0, "Focus Time · 25:00 – Fernlark", false},
                            AtspiEvent{Kind::StateChanged, 2, 0, 0, "checked", false},
                            AtspiEvent{Kind::StateChanged, 2, 0, 0, "focused", false},
                            AtspiEvent{Kind::NameChanged, 3, 0, 0, "Pause", false},
                            AtspiEvent{Kind::StateChanged, 3, 0, 0, "focused", true}, AtspiEvent{Kind::Focus, 3, 0, 0, {}, true}));
}

TEST(AtspiEvents, TheTimeLabelSpeaksOnlyWhenItsAnnouncementChanges) {
    // A node with an announce text is compared by that text instead of its name. Each tree holds
    // its own copy of the node, so changing the local one afterwards leaves earlier trees as they
    // were.
    AccessibleNode time = node(7, 0, "24 minutes 59 seconds remaining");
    time.announce = "focus 1 - 1 25";
    const AccessibleTree before = tree({node(1, -1, "F"), time});
    time.name = "24 minutes 1 second remaining";
    const AccessibleTree same_minute = tree({node(1, -1, "F"), time});
    EXPECT_THAT(atspi_events(&before, same_minute), IsEmpty()) << "no chatter every second";
    time.name = "24 minutes remaining";
    time.announce = "focus 1 - 1 24";
    const AccessibleTree next_minute = tree({node(1, -1, "F"), time});
    // The announcement only decides whether to speak. What is told is the name, here "24 minutes
    // remaining".
    EXPECT_THAT(atspi_events(&same_minute, next_minute),
                ElementsAre(AtspiEvent{Kind::NameChanged, 7, 0, 0, "24 minutes remaining", false}));
}

TEST(AtspiEvents, ASliderReportsItsNewValue) {
    AccessibleNode slider = node(9, 0, "Focus");
    slider.slider = {25.0, 1.0, 240.0, 1.0, "25 min"};
    const AccessibleTree before = tree({node(1, -1, "F"), slider});
    // Both the number and its text change, from 25 to 30, yet only one event comes out. It carries
    // no value, so a reader has to fetch the new one.
    slider.slider = {30.0, 1.0, 240.0, 1.0, "30 min"};
    const AccessibleTree after = tree({node(1, -1, "F"), slider});
    EXPECT_THAT(atspi_events(&before, after), ElementsAre(AtspiEvent{Kind::ValueChanged, 9, 0, 0, {}, false}));
}
