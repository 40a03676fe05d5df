// The download orders: the exact bytes a monitor expects, and no order for an argument that does
// not fit in a byte.
#include <gtest/gtest.h>

#include <functional>

#include "common/mdlDown.h"

namespace {

using mdlDown::Order;

// One order to build and the five bytes it must give; the lambda in build fixes the argument, so
// builders with and without one run through the same loop.
struct OrderCase {
    const char* name;
    std::function<std::optional<uint8_t>(Order&)> build;
    Order bytes;
};

// The last byte is the low byte of the sum of the four before it: for "file 16", FF + FF + F2 + 10
// is 0x300, which leaves 00.
TEST(DownloadOrders, BytesOfEveryOrderWithTheSumWrapping) {
    const OrderCase cases[] = {
        {"leave",
         [](Order& b) { return mdlDown::GetExitDownloadModeOrder(b); },
         {0xFF, 0xFF, 0xF1, 0x01, 0xF0}},
        {"enter",
         [](Order& b) { return mdlDown::GetGoDownloadModeOrder(b); },
         {0xFF, 0xFF, 0xF1, 0x02, 0xF1}},
        {"list", [](Order& b) { return mdlDown::GetFileListOrder(b); }, {0xFF, 0xFF, 0xF2, 0x00, 0xF0}},
        {"file 16",
         [](Order& b) { return mdlDown::GetFileDataOrder(b, 16); },
         {0xFF, 0xFF, 0xF2, 0x10, 0x00}},
        {"file 255",
         [](Order& b) { return mdlDown::GetFileDataOrder(b, 255); },
         {0xFF, 0xFF, 0xF2, 0xFF, 0xEF}},
        {"ack 3", [](Order& b) { return mdlDown::GetACKOrder(b, 3); }, {0xFF, 0xFF, 0xF3, 0x03, 0xF4}},
        {"ack 0", [](Order& b) { return mdlDown::GetACKOrder(b, 0); }, {0xFF, 0xFF, 0xF3, 0x00, 0xF1}},
        {"resend 14",
         [](Order& b) { return mdlDown::GetReSendOrder(b, 14); },
         {0xFF, 0xFF, 0xF4, 0x0E, 0x00}},
    };
    for (const auto& c : cases) {
        Order buf{};
        const std::optional<uint8_t> sum = c.build(buf);
        EXPECT_EQ(buf, c.bytes) << c.name;
        // A sum of 0 is a valid result, as in "resend 14", so success is told by has_value and not
        // by the number; it must hold before the sum is read below.
        ASSERT_TRUE(sum.has_value()) << c.name;
        EXPECT_EQ(*sum, c.bytes[4]) << c.name;
    }
}

TEST(DownloadOrders, AnArgumentOutsideAByteGivesNoOrderAndLeavesTheBuffer) {
    const std::function<std::optional<uint8_t>(Order&, int32_t)> builders[] = {
        mdlDown::GetFileDataOrder, mdlDown::GetACKOrder, mdlDown::GetReSendOrder};
    for (const auto& build : builders) {
        // Cut to a byte these would pass for 0, 255 and 1, so a builder must check the whole
        // int32_t before narrowing it.
        for (const int32_t arg : {256, -1, 65537}) {
            // Filled with values no order starts with, so that even a header written before the
            // refusal shows.
            Order buf{1, 2, 3, 4, 5};
            EXPECT_FALSE(build(buf, arg).has_value()) << arg;
            EXPECT_EQ(buf, (Order{1, 2, 3, 4, 5})) << arg;
        }
    }
}

TEST(DownloadOrders, BytesForTheWire) {
    Order buf{};
    mdlDown::GetGoDownloadModeOrder(buf);
    EXPECT_EQ(mdlDown::ToBytes(buf), QByteArray::fromHex("FFFFF102F1"));
}

}  // namespace
