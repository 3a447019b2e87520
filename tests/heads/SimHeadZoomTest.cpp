// The simulated QZ32 head's zoom: a zoom runs at its speed from any position until it is
// stopped or reaches the end it runs towards, so a zoom out from position 0 and a zoom in
// from the route end move at once, and a zoom into an end it stands at does not.
#include <gtest/gtest.h>

#include "platform/bridge/SimHeadModel.h"

using ravo::bridge::SimQZ32HeadModel;

namespace {

int position(SimQZ32HeadModel& head) {
    return (head.readRegister(9) << 8) | head.readRegister(10);
}

TEST(SimQZ32Head, ZoomMovesFromEitherEndTowardsTheOther) {
    struct Row {
        const char* name;
        int start;
        int command, stop;
        int after300ms;
        bool busy;
    };
    const Row rows[] = {
        {"zoom out from 0", 0, 81, 145, 300, true},
        {"step zoom out from 0", 0, 83, 147, 75, true},
        {"zoom in from the route end", 1935, 80, 144, 1635, true},
        {"zoom in at 0", 0, 80, 144, 0, false},
        {"zoom out at the route end", 1935, 81, 145, 1935, false},
        {"zoom in from the middle", 968, 80, 144, 668, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::int64_t now = 1000;
        SimQZ32HeadModel head;
        head.clock = [&] { return now; };
        head.writeRegister(1, 79);  // remote mode
        head.position = r.start;
        head.writeRegister(1, std::uint8_t(r.command));
        EXPECT_EQ(position(head), r.start);  // no time has passed yet
        now += 300;
        EXPECT_EQ(position(head), r.after300ms);
        EXPECT_EQ(head.readRegister(4), r.busy ? 1 : 0);  // motor busy
        head.writeRegister(1, std::uint8_t(r.stop));
        now += 300;
        EXPECT_EQ(position(head), r.after300ms) << "the stop holds the lens";
        EXPECT_EQ(head.readRegister(4), 0);
    }
}

}  // namespace
