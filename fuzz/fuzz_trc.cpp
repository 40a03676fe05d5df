// The trace file of every version (3.0 down to 0.9 and headerless): version detection, the head-only
// read and the full load. A file that loads is saved and loaded again: the second load must give the
// same dots, marks and head, and saving it again the same bytes.
#include <array>
#include <cstring>
#include <vector>

#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsTrc.h"
#include "fuzz/FuzzEnv.h"

namespace {

// Stores smaller than a day's capacity: each input allocates its own, and the caps are met sooner.
constexpr int32_t kDots = 4096, kMarks = 128;

struct Bound {
    clsCTG ctg{kDots};
    clsEventList events{kMarks};
    clsExamInfo exam;
    clsTrc trc;
    explicit Bound(const QString& file) {
        trc.SetCTG(ctg);
        trc.SetEventList(events);
        trc.SetExamInfo(exam);
        trc.SetFileName(file);
    }
};

std::array<std::vector<uint8_t>, 6> Dots(const clsCTG& ctg) {
    std::array<std::vector<uint8_t>, 6> ch;
    for (auto& c : ch) c.assign(static_cast<size_t>(ctg.Count()), 0);
    if (ctg.Count() > 0)
        ctg.GetBuf(ch[0].data(), ch[1].data(), ch[2].data(), ch[3].data(), ch[4].data(), ch[5].data(),
                   ctg.Count(), 0);
    return ch;
}

bool SameMarks(const clsEventList& a, const clsEventList& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i) {
        int32_t idA = 0, idB = 0, dotA = 0, dotB = 0;
        vb::Date tA = 0, tB = 0;
        QString sA, sB;
        a.GetData(i, idA, tA, dotA, sA);
        b.GetData(i, idB, tB, dotB, sB);
        // Times compare by their bits: a damaged file may hold a NaN, which must survive as well.
        if (idA != idB || dotA != dotB || std::memcmp(&tA, &tB, sizeof tA) != 0) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Env& env = fuzz::Env::Get();
    const QString in = env.Write(QStringLiteral("in.trc"), data, size);
    Bound first(in);
    const int32_t nVer = first.trc.GetFileVer();
    FUZZ_CHECK(nVer >= -1 && nVer <= 99);
    {
        clsExamInfo exam;
        clsTrc head;
        head.SetExamInfo(exam);
        head.SetFileName(in);
        (void)head.LoadFileHeadInfo();
    }
    if (first.trc.LoadFile(false)) {
        FUZZ_CHECK(first.ctg.Count() >= 0 && first.ctg.Count() <= first.ctg.Capacity());
        FUZZ_CHECK(first.events.Count() >= 0 && first.events.Count() <= first.events.Capacity());
        const QString out = env.Dir() + QStringLiteral("/out.trc");
        FUZZ_CHECK(first.trc.SaveToFile(out));
        Bound second(out);
        FUZZ_CHECK(second.trc.GetFileVer() == 30);
        FUZZ_CHECK(second.trc.LoadFile(false));
        FUZZ_CHECK(Dots(second.ctg) == Dots(first.ctg));
        FUZZ_CHECK(SameMarks(second.events, first.events));
        FUZZ_CHECK(second.trc.Encode() == first.trc.Encode());
    }
    env.ClearLog();
    return 0;
}
