// The gateway's bytes as the probe prints them for a service technician.
#include <gtest/gtest.h>

#include "tests/support/ProbeRun.h"

namespace {

// Checks the probe's order and pack commands by exit code and printed text: valid arguments must
// give exactly the listed JSON, and bad ones must end with code 2.
TEST(ProbeVido, OrdersAndFrames) {
    testsupport::TestEnv env;
    // In the first pack row the outer frame opens with 0B00, low byte first: 11 bytes follow, four
    // of header and the seven of the inner frame. Its 24 is the low byte of those seven bytes'
    // sum, 292 (0x124).
    const struct {
        QStringList args;
        QByteArray out;
    } cases[] = {
        {{"order", "require", "255"}, "\"FFFFFD00FB\""},
        {{"order", "attach", "1"}, "\"FF01FC00FC\""},
        {{"order", "stop", "255"}, "\"FFFFFE00FC\""},
        {{"pack", "18", "07"}, R"({"inner":"0500FF12070007","outer":"0B00FF0024000500FF12070007"})"},
        {{"pack", "200", "07"}, R"({"inner":"0500FFC8FF00FF","outer":"0B00FF00CA000500FFC8FF00FF"})"},
    };
    for (const auto& c : cases) {
        const testsupport::ProbeRun r = testsupport::RunProbe(c.args, env.ProgramDir());
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_EQ(r.out, c.out) << c.args.join(' ').toStdString();
    }
}

TEST(ProbeVido, RefusesWhatIsNoOrderOrPayload) {
    testsupport::TestEnv env;
    // 256 and 300 are too large for one byte; "0x" and the empty text hold no payload byte.
    for (const QStringList& args :
         {QStringList{"order", "ring", "255"}, QStringList{"order", "require", "256"},
          QStringList{"pack", "18", "0x"}, QStringList{"pack", "18", ""}, QStringList{"pack", "300", "07"}}) {
        const testsupport::ProbeRun r = testsupport::RunProbe(args, env.ProgramDir());
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    }
}

}  // namespace
