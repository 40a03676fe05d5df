// The readers of the trace-file versions before 3.0. Each fills the head and a scratch copy of the
// channels and marks; LoadFile hands the scratch to the stores only when the read succeeded.
#include <algorithm>

#include "Viewer/framework/mdlApp.h"
#include "Viewer/recording/TrcHead.h"
#include "Viewer/recording/TrcRead.h"
#include "Viewer/recording/clsTrc.h"
#include "common/mdlDefine.h"
#include "common/platform/Ports.h"

namespace {

// Pads the version to two digits for the name given to ReadFail, so 9 becomes
// "clsTrc.LoadFile_Ver09" and 0 ends in "Ver00".
QString Source(int32_t nVer) {
    return QStringLiteral("clsTrc.LoadFile_Ver%1").arg(nVer, 2, 10, QLatin1Char('0'));
}

}  // namespace

// Reads the marks of a version 2.3 file, with the ID at byte 0 of a record, the time at 4 and the
// dot index at 12. LoadBlocks has already capped m, and a count of zero or below is a good read
// without marks.
bool clsTrc::ReadEvents23(vb::ByteSpan data, int64_t nAt, int64_t m, trc::Scratch& out) {
    const vb::ByteReader r(data);
    if (m <= 0) return true;
    // The whole table is checked before anything is allocated. The unchecked dereferences in the
    // loop rely on this, because each record then lies inside data.
    if (!r.Has(nAt, m * trc::kEvent23Len)) return false;
    out.events.resize(static_cast<size_t>(m));
    for (int64_t i = 0; i < m; ++i) {
        const vb::ByteSpan rec = *r.Bytes(nAt + i * trc::kEvent23Len, trc::kEvent23Len);
        EventRecord& e = out.events[static_cast<size_t>(i)];
        e.nID = *vb::ByteReader(rec).I32(0);
        e.tTime = mdlApp::ByteToDate(rec, 4);
        e.nDotPtr = *vb::ByteReader(rec).I32(12);
        // IDs 1, 2 and 4 take their text from the program's language table, so the text stored in
        // the file is ignored for them. Other marks keep their own text, cut to 30 characters.
        switch (e.nID) {
            case 1:
                e.SetText(LangStr(340));
                break;
            case 2:
                e.SetText(LangStr(322));
                break;
            case 4:
                e.SetText(LangStr(342));
                break;
            default:
                e.SetText(mdlApp::ByteToUnicodeStr(rec, 100, 16, false).left(30));
                break;
        }
    }
    return true;
}

// Reads versions 2.6 and 2.7, where the head's flags say which of the first four channels have a
// block. Absent channels take no room in the file.
bool clsTrc::LoadFile_Ver2627(vb::ByteSpan data, int32_t nVer, trc::Scratch& out) {
    const QString source = QStringLiteral("clsTrc.LoadFile_Ver2627");
    if (!m_head.LoadPart(data, 0, 0, trc::kHead1Len)) return ReadFail(source);
    // At most four blocks are read here, so flags 4 and 5 are cleared whatever the file holds in
    // them.
    m_head.SetLong(trc::FlagAt(4), 0);
    m_head.SetLong(trc::FlagAt(5), 0);
    const vb::ByteReader r(data);
    const int64_t dotCount = m_head.Long(trc::kDotCount);
    const int64_t dps = m_head.Long(trc::kDotPerSecond);
    const int64_t headLen = m_head.Long(trc::kHeadLenAt);
    // c is how many dots are taken from each block, while dotCount stays the distance between
    // blocks. A dots-per-second value of 0 makes c 0, and then only the marks are read.
    const int64_t c = std::min<int64_t>(dotCount, dps * conMaxCTGDot);
    // As in version 3.0: a head length inside the head or a negative dot count is a damaged head.
    if (headLen < trc::kHead1Len || dotCount < 0) return ReadFail(source);
    // The marks follow every present block, also when no dot is taken from the blocks.
    int64_t eventsAt = headLen;
    // With flags 1, 0, 1, 0 and 1000 dots, the marks start at headLen + 2000.
    if (dotCount > 0)
        for (int i = 0; i < 4; ++i) eventsAt += m_head.Long(trc::FlagAt(i)) != 0 ? dotCount : 0;
    if (c > 0) {
        int64_t pos = headLen;
        for (int i = 0; i < 4; ++i) {
            if (m_head.Long(trc::FlagAt(i)) == 0) continue;
            const auto block = r.Bytes(pos, c);
            if (!block) return ReadFail(source);
            out.ch[static_cast<size_t>(i)].assign(block->begin(), block->end());
            // Steps by the file's full block length, not by c, or a capped read would take the
            // next channel from the middle of this one.
            pos += dotCount;
        }
    }
    trc::Settle(out, c, dps == 2, DotCap());
    // The head now gets the count that was kept. The block and mark offsets above had to come from
    // the file's own count first.
    m_head.SetLong(trc::kDotCount, out.nDots);
    const int64_t m = std::min<int64_t>(m_head.Long(trc::kEventCount), EventCap());
    // Version 2.7 marks go to out.events and version 2.6 marks to out.oldEvents, which have
    // different record types.
    const bool ok = nVer == 27 ? trc::ReadEvents(data, eventsAt, m, out.events)
                               : trc::ReadEvents(data, eventsAt, m, out.oldEvents);
    if (!ok) return ReadFail(source);
    // The marks follow the dots: a file without dots keeps its marks where they were.
    if (dps == 2 && c > 0) trc::HalveMarks(out);
    return true;
}

// Reads versions 2.4 down to 1.0, whose channels are fixed by the version. The flags in the head
// are therefore overwritten from the channel list instead of being read.
bool clsTrc::LoadBlocks(vb::ByteSpan data, int32_t nVer, trc::Scratch& out) {
    const QString source = Source(nVer);
    if (nVer == 23 ? !trc::ConvertHead23(data, m_head, &m_sID23, &m_sName23)
                   : !m_head.LoadPart(data, 0, 0, trc::kHead1Len))
        return ReadFail(source);
    // The channels of the version in file order.
    std::vector<int> chans{0, 1, 2, 3};
    if (nVer == 21) chans = {0, 1, 2};
    // The second block of versions 2.0 and 1.0 belongs to channel 2, so a block's place in the
    // file is not its channel number.
    if (nVer <= 20) chans = {0, 2};
    for (int i = 0; i < trc::kChannels; ++i)
        m_head.SetLong(trc::FlagAt(i), std::find(chans.begin(), chans.end(), i) != chans.end() ? 1 : 0);

    const vb::ByteReader r(data);
    const int64_t dotCount = m_head.Long(trc::kDotCount);
    const int64_t headLen = m_head.Long(trc::kHeadLenAt);
    const int64_t dps = nVer == 24 ? m_head.Long(trc::kDotPerSecond) : 1;
    // Only version 2.4 takes its dots per second from the head, and its limit grows with that
    // rate.
    const int64_t cap = nVer == 24 ? dps * conMaxCTGDot : conMaxCTGDot;
    int64_t c = std::min<int64_t>(dotCount, cap);
    // Without dots these versions do not load, whatever marks they carry.
    if (c <= 0) return false;
    for (size_t k = 0; k < chans.size(); ++k) {
        // The first block is read directly behind the fixed head and later ones are counted from
        // headLen. In version 2.0 with 1000 dots, channel 2 starts at headLen + 1000.
        const int64_t at = k == 0 ? trc::kHead1Len : headLen + static_cast<int64_t>(k) * dotCount;
        const auto block = r.Bytes(at, c);
        if (!block) return ReadFail(source);
        out.ch[static_cast<size_t>(chans[k])].assign(block->begin(), block->end());
    }
    const bool halve = nVer == 10 || (nVer == 24 && dps == 2);
    c = trc::Settle(out, c, halve, DotCap());
    m_head.SetLong(trc::kDotCount, out.nDots);

    // One place is left for the record-start mark LoadFile puts in front.
    const int64_t m = std::min<int64_t>(m_head.Long(trc::kEventCount), EventCap() - 1);
    // Uses the file's dot count, since c may have been capped and changed by Settle.
    const int64_t eventsAt = headLen + static_cast<int64_t>(chans.size()) * dotCount;
    const bool ok =
        nVer == 23 ? ReadEvents23(data, eventsAt, m, out) : trc::ReadEvents(data, eventsAt, m, out.oldEvents);
    if (!ok) return ReadFail(source);
    // Marks point at dots by index, so they have to follow when the dots are halved: a mark at dot
    // 600 belongs at 300.
    if (halve) trc::HalveMarks(out);
    return c > 0;
}

// Reads version 0.9, which stores channels 0 and 2 as alternating bytes and loads without marks.
bool clsTrc::LoadFile_Ver09(vb::ByteSpan data, int64_t nLength, trc::Scratch& out) {
    const QString source = Source(9);
    if (!m_head.LoadPart(data, 0, 0, trc::kHead1Len)) return ReadFail(source);
    for (int i = 0; i < trc::kChannels; ++i) m_head.SetLong(trc::FlagAt(i), i == 0 || i == 2 ? 1 : 0);
    // The number of pairs comes from the file length, not from a count in the head: 1000 bytes
    // behind the head make 500 pairs, before the cap.
    int64_t k = std::min<int64_t>((nLength - m_head.Long(trc::kHeadLenAt)) / 2, conMaxCTGDot);
    if (k > 0) {
        const auto pairs = vb::ByteReader(data).Bytes(trc::kHead1Len, 2 * k);
        if (!pairs) return ReadFail(source);
        for (int c = 0; c < 2; ++c) {
            auto& ch = out.ch[static_cast<size_t>(2 * c)];  // FHR1, then UA
            ch.resize(static_cast<size_t>(k));
            for (int64_t j = 0; j < k; ++j)
                ch[static_cast<size_t>(j)] = (*pairs)[static_cast<size_t>(2 * j + c)];
        }
        k = trc::Settle(out, k, true, DotCap());
    }
    m_head.SetLong(trc::kDotCount, static_cast<int32_t>(k));
    m_head.SetLong(trc::kEventCount, 0);
    return k > 0;
}

// Reads a recording without a head, so ResetInfo supplies a new one. The bytes are triplets for
// channels 0, 1 and 2, starting at byte 0.
bool clsTrc::LoadFile_Ver00(vb::ByteSpan data, int64_t nLength, trc::Scratch& out) {
    const QString source = Source(0);
    ResetInfo();
    for (int i = 0; i < trc::kChannels; ++i) m_head.SetLong(trc::FlagAt(i), i <= 2 ? 1 : 0);
    // One or two bytes left over at the end are dropped: 3001 bytes give 1000 triplets, before the
    // cap.
    int64_t n = std::min<int64_t>(nLength / 3, conMaxCTGDot);
    if (n >= 1) {
        const auto triplets = vb::ByteReader(data).Bytes(0, 3 * n);
        if (!triplets) return ReadFail(source);
        // A recording of nothing but zeros is refused with a log entry, if there is a port to log
        // to, and without ReadFail.
        if (std::all_of(triplets->begin(), triplets->end(), [](uint8_t b) { return b == 0; })) {
            if (platform::AppPort* app = platform::GetAppPort())
                app->LogEvent(QStringLiteral("Error"), source, sFileName + QStringLiteral(" All 0"));
            return false;
        }
        for (int c = 0; c < 3; ++c) {
            auto& ch = out.ch[static_cast<size_t>(c)];
            ch.resize(static_cast<size_t>(n));
            // Byte 3 * j + c is dot j of channel c, so byte 32 is dot 10 of channel 2.
            for (int64_t j = 0; j < n; ++j)
                ch[static_cast<size_t>(j)] = (*triplets)[static_cast<size_t>(3 * j + c)];
        }
        n = trc::Settle(out, n, true, DotCap());
    }
    m_head.SetLong(trc::kDotCount, static_cast<int32_t>(n));
    m_head.SetLong(trc::kEventCount, 0);
    return n > 0;
}
