// The download replies: their checks and the orders that answer them, the list frames counting
// down, the file list, the data frames of a file, and replies that reach the viewer in pieces.
#include <gtest/gtest.h>

#include "Viewer/link/DownReply.h"
#include "Viewer/link/clsDownSession.h"
#include "common/mdlDefine.h"
#include "tests/support/DownFrameBuilder.h"
#include "tests/support/ScopedGlobal.h"
#include "tests/support/TestEnv.h"

namespace {

using testsupport::DownEntry;
using testsupport::Entry;
using testsupport::EntryAt;
using Kind = clsDownSession::Answer::Kind;

// Gives an order as five spaced upper-case hex bytes, or "none" when there is no order, so the
// expectations can be read as text. The fifth byte is the low byte of the sum of the four before
// it: FF + FF + F3 + 03 ends in F4.
QByteArray Hex(const std::optional<mdlDown::Order>& order) {
    if (!order) return "none";
    return QByteArray(reinterpret_cast<const char*>(order->data()), 5).toHex(' ').toUpper();
}

vb::ByteSpan Span(const QByteArray& a) {
    return vb::AsSpan(a);
}

class DownSession : public ::testing::Test {
protected:
    // A session that has had its init reply and asked for the list.
    void StartList() {
        // The steps build on each other: the session must be in download mode to judge an init
        // reply, and the list is requested once that reply has been accepted.
        s.GoDownloadMode();
        ASSERT_EQ(s.Feed(clsDownSession::kTcp, Span(testsupport::DownInitReply(0x80))).kind,
                  Kind::InitAccepted);
        s.RequireFileList();
    }
    // A session with its list complete.
    void ListOf(const std::vector<DownEntry>& entries) {
        StartList();
        // The frames come highest index first, so feeding them in turn completes the list and
        // leaves the session in kListShown, from which the tests request a file.
        for (const QByteArray& f : testsupport::DownListFrames(entries))
            s.Feed(clsDownSession::kTcp, Span(f));
        ASSERT_EQ(s.nDownloadFlow, clsDownSession::kListShown);
    }

    // Declared before s, so it is built first and destroyed last, and the session lives wholly
    // within it.
    testsupport::TestEnv env;
    clsDownSession s;
};

// 0x7F has all the other bits set and is still refused, while 0x80 has bit seven alone and passes.
// The changing filler shows that the other six bytes of the reply play no part.
TEST_F(DownSession, InitReplyIsJudgedByBitSevenOfItsStatusAlone) {
    struct Case {
        int status;
        char filler;
        Kind kind;
        const char* log;
    } cases[] = {
        {0x80, '\x00', Kind::InitAccepted, ""},
        {0xFF, '\x5A', Kind::InitAccepted, ""},
        {0x7F, '\x00', Kind::InitRejected, "Init Frame Error: ReceiveBuf(5)=127"},
        {0x00, '\xFF', Kind::InitRejected, "Init Frame Error: ReceiveBuf(5)=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Puts the session back to awaiting an init reply, since the case before ended with one
        // accepted or refused.
        s.GoDownloadMode();
        QByteArray reply(7, c.filler);
        reply[5] = static_cast<char>(c.status);
        const auto a = s.Feed(clsDownSession::kSerial, Span(reply));
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.sLog, QString::fromLatin1(c.log));
        EXPECT_FALSE(a.order.has_value());
        EXPECT_EQ(s.nLinkType,
                  c.kind == Kind::InitAccepted ? clsDownSession::kSerial : clsDownSession::kNoLink);
    }
    // Byte 5 has bit seven set here too, so it is the length alone that fails: 7 bytes are
    // expected and 8 are given.
    EXPECT_EQ(down::CheckInitReply(Span(QByteArray(8, '\x80'))), "Init Frame Error: nReceiveLen Exp/Rec=7/8");
}

TEST_F(DownSession, ListFramesCountDownAndAnOutOfOrderFrameIsAskedForAgain) {
    StartList();
    std::vector<DownEntry> entries;
    // 25 entries take three frames, numbered 3, 2, 1 in sending order, so frames[1] carries index
    // 2.
    for (int i = 1; i <= 25; ++i) entries.push_back(Entry(i, QStringLiteral("P%1").arg(i)));
    const auto frames = testsupport::DownListFrames(entries);
    ASSERT_EQ(frames.size(), 3u);

    auto a = s.Feed(clsDownSession::kTcp, Span(frames[0]));  // index 3: any first index is taken
    EXPECT_EQ(a.kind, Kind::ListFrame);
    EXPECT_EQ(Hex(a.order), "FF FF F3 03 F4");
    EXPECT_FALSE(a.bLast);
    EXPECT_TRUE(a.bStopTimers);

    a = s.Feed(clsDownSession::kTcp, Span(frames[2]));  // index 1 where 2 is expected
    EXPECT_EQ(a.kind, Kind::ListRejected);
    EXPECT_EQ(a.sLog, "FileList Frame Error: FrameIndex Exp/Rec=2/1");
    EXPECT_EQ(Hex(a.order), "FF FF F4 02 F4");
    EXPECT_FALSE(a.bStopTimers);
    // A refused frame leaves the state as it was: 3 is still the last index taken and one frame is
    // stored, so index 2 stays the expected one.
    EXPECT_EQ(s.nFrameIndex, 3);
    EXPECT_EQ(s.nFileListFrames, 1);

    // Byte 4 holds the checksum. Nothing else is changed, so the index passes and the sum alone
    // fails.
    QByteArray badSum = frames[1];
    badSum[4] = static_cast<char>(badSum[4] + 1);
    a = s.Feed(clsDownSession::kTcp, Span(badSum));
    EXPECT_EQ(a.sLog, QStringLiteral("FileList Frame Error: CheckSum Exp/Rec=%1/%2")
                          .arg(static_cast<uint8_t>(frames[1][4]))
                          .arg(static_cast<uint8_t>(badSum[4])));
    EXPECT_EQ(Hex(a.order), "FF FF F4 02 F4");

    // The two refusals cost nothing: frame 2 is taken at the next try, and index 1 then ends the
    // list. The last frame is acknowledged with an order like the others.
    EXPECT_EQ(s.Feed(clsDownSession::kTcp, Span(frames[1])).kind, Kind::ListFrame);
    a = s.Feed(clsDownSession::kTcp, Span(frames[2]));
    EXPECT_EQ(a.kind, Kind::ListComplete);
    EXPECT_EQ(Hex(a.order), "FF FF F3 01 F2");
    EXPECT_TRUE(a.bLast);
    EXPECT_EQ(s.nDownloadFlow, clsDownSession::kListShown);
    EXPECT_EQ(s.nFrameIndex, 0);
    ASSERT_EQ(s.FileList.size(), 25u);
    EXPECT_EQ(s.FileList[24].sID, "P25");

    // A repeat of the last frame finds the list already complete. Its 817 bytes are 7 leading
    // bytes and 810 of list data.
    a = s.Feed(clsDownSession::kTcp, Span(frames[2]));
    EXPECT_EQ(a.kind, Kind::Unexpected);
    EXPECT_EQ(a.sLog, "Unexpected data, nDownloadFlow=2, nReceiveLen=817");
}

TEST_F(DownSession, ABadFirstListFrameHasNoIndexToAskForAgain) {
    StartList();
    QByteArray f = testsupport::DownListFrames({Entry(1)})[0];
    // Flipping one bit is sure to spoil the checksum. No frame has been taken yet, so nFrameIndex
    // stays at -1 and there is no index to count down from for an order.
    f[4] = static_cast<char>(f[4] ^ 0x01);
    const auto a = s.Feed(clsDownSession::kTcp, Span(f));
    EXPECT_EQ(a.kind, Kind::ListRejected);
    EXPECT_FALSE(a.order.has_value());
    EXPECT_EQ(s.nFrameIndex, -1);
}

TEST_F(DownSession, AReplySplitOverThreeReadsIsTakenWhole) {
    StartList();
    const QByteArray f = testsupport::DownListFrames({Entry(7, QStringLiteral("A123"))})[0];
    // The 817 bytes arrive as 5, 400 and 412. The first cut falls inside the 7 leading bytes, so
    // even these may come in pieces.
    EXPECT_EQ(s.Feed(clsDownSession::kTcp, Span(f.left(5))).kind, Kind::Waiting);
    EXPECT_EQ(s.Feed(clsDownSession::kTcp, Span(f.mid(5, 400))).kind, Kind::Waiting);
    // The last read also carries bytes beyond the reply; they belong to no reply and are dropped.
    const auto a = s.Feed(clsDownSession::kTcp, Span(f.mid(405) + QByteArray(30, '\x11')));
    EXPECT_EQ(a.kind, Kind::ListComplete);
    ASSERT_EQ(s.FileList.size(), 1u);
    EXPECT_EQ(s.FileList[0].nFileNo, 7);
    EXPECT_EQ(s.FileList[0].sID, "A123");
}

TEST_F(DownSession, EachLinkCollectsItsOwnReplyWhileEitherMayAnswer) {
    s.GoDownloadMode();
    const QByteArray init = testsupport::DownInitReply(0x80);
    // These three bytes wait in the TCP link's own buffer. In a shared one the seven serial bytes
    // would follow them, and the status would no longer be at byte 5.
    EXPECT_EQ(s.Feed(clsDownSession::kTcp, Span(init.left(3))).kind, Kind::Waiting);
    EXPECT_EQ(s.Feed(clsDownSession::kSerial, Span(init)).kind, Kind::InitAccepted);
    EXPECT_EQ(s.nLinkType, clsDownSession::kSerial);
    // An order sent starts the next reply afresh: the partial read of the other link is gone.
    s.RequireFileList();
    const QByteArray f = testsupport::DownListFrames({Entry(2)})[0];
    EXPECT_EQ(s.Feed(clsDownSession::kSerial, Span(f)).kind, Kind::ListComplete);
}

TEST_F(DownSession, AFileOfThreeFramesIsJoinedAndCutToItsSize) {
    // 2049 is 2 * 1024 + 1, so a third frame is needed for a single byte.
    ListOf({Entry(16, QString(), 2049)});
    // The argument is the position in the list, 0, while the order carries the file number, 16 or
    // hex 10.
    auto a = s.RequireFileData(0);
    EXPECT_EQ(a.kind, Kind::FileRequested);
    EXPECT_EQ(Hex(a.order), "FF FF F2 10 00");

    // Data frames count up from 1, unlike list frames. Frame 2 is refused here and the order asks
    // for frame 1.
    a = s.Feed(clsDownSession::kTcp, Span(testsupport::DownDataFrame(2, QByteArray(1024, 'x'))));
    EXPECT_EQ(a.kind, Kind::DataRejected);
    EXPECT_EQ(a.sLog, "FileData Frame Error: FrameIndex Exp/Rec=1/2");
    EXPECT_EQ(Hex(a.order), "FF FF F4 01 F3");
    QByteArray bad = testsupport::DownDataFrame(1, {});
    // The index is the expected 1, so the check gets as far as the sum: with byte 7 set to 1 it
    // comes to 2, while byte 4 says 0.
    bad[4] = 0;
    bad[7] = 1;
    EXPECT_EQ(s.Feed(clsDownSession::kTcp, Span(bad)).sLog, "FileData Frame Error: CheckSum Exp/Rec=2/0");

    // Frames 1 to 3 are filled with 'b', 'c' and 'd', so a byte of the joined file tells which
    // frame it came from.
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        a = s.Feed(clsDownSession::kTcp,
                   Span(testsupport::DownDataFrame(i, QByteArray(1024, char('a' + i)))));
        EXPECT_EQ(a.kind, i < 3 ? Kind::DataFrame : Kind::FileComplete);
        EXPECT_EQ(a.bLast, i == 3);
    }
    EXPECT_EQ(Hex(a.order), "FF FF F3 03 F4");
    EXPECT_FLOAT_EQ(s.Progress(), 1.0f);
    const QByteArray bytes = s.FileBytes();
    ASSERT_EQ(bytes.size(), 2049);
    EXPECT_EQ(bytes[0], 'b');
    // Offset 2048 is the first byte of the third frame; the 1023 bytes after it are cut off.
    EXPECT_EQ(bytes[2048], 'd');

    // The file has all its bytes: a further frame is refused and nothing is written past it.
    a = s.Feed(clsDownSession::kTcp, Span(testsupport::DownDataFrame(4, QByteArray(1024, 'z'))));
    EXPECT_EQ(a.kind, Kind::Unexpected);
    EXPECT_FALSE(a.order.has_value());
    EXPECT_EQ(s.FileBytes().size(), 2049);
    EXPECT_EQ(s.nFileDataFrames, 3);
}

TEST_F(DownSession, AFileBeyond255FramesIsReportedTooLargeAndNotRequested) {
    // 255 * 1024 bytes just fit 255 frames; one byte more would need frame 256, which the single
    // index byte of an order cannot hold.
    ListOf({Entry(1, QString(), 255 * 1024), Entry(2, QString(), 255 * 1024 + 1), Entry(3)});
    EXPECT_EQ(s.RequireFileData(1).kind, Kind::FileTooLarge);
    EXPECT_EQ(s.RequireFileData(2).kind, Kind::FileEmpty);
    // The refused requests leave the session at the list, so the valid one below needs no new
    // start.
    EXPECT_EQ(s.nDownloadFlow, clsDownSession::kListShown);
    const auto a = s.RequireFileData(0);
    EXPECT_EQ(a.kind, Kind::FileRequested);
    for (int i = 1; i <= 255; ++i) s.Feed(clsDownSession::kTcp, Span(testsupport::DownDataFrame(i, {})));
    EXPECT_EQ(s.FileBytes().size(), 255 * 1024);
    EXPECT_FLOAT_EQ(s.Progress(), 1.0f);
}

// A zero at position 13 keeps the 13 entries before it and hides the 16 after it; a zero at
// position 0 leaves an empty list.
TEST(DownFileList, EntriesEndAtTheFirstFileNumberZeroAndAtMost256) {
    struct Case {
        int nEntries;
        int nZeroAt;  // -1: no zero entry
        size_t nFiles;
    } cases[] = {{30, 13, 13}, {30, 0, 0}, {260, -1, 256}, {10, -1, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nEntries);
        std::vector<DownEntry> entries;
        // The numbers run from 1 to 255 and start over (i = 255 gives 1), so a zero stands only
        // where nZeroAt puts it.
        for (int i = 0; i < c.nEntries; ++i) entries.push_back(Entry(i == c.nZeroAt ? 0 : 1 + i % 255));
        QByteArray buf;
        int frames = 0;
        for (const QByteArray& f : testsupport::DownListFrames(entries))
            down::AppendListFrame(buf, frames, Span(f));
        // AppendListFrame counts the frames and keeps 810 bytes of each, without the 7 leading
        // ones.
        EXPECT_EQ(buf.size(), 810 * frames);
        EXPECT_EQ(down::ParseFileList(Span(buf), frames).size(), c.nFiles);
    }
}

// The lower bound is itself excluded: midnight of 1 January 1950 gives the null date, one second
// later is a valid time. 31 February fails because there is no such day.
TEST(DownFileList, StartTimesOutsideTheValidRangeAreTheNullDate) {
    testsupport::TestEnv env;
    struct Case {
        DownEntry e;
        vb::Date t;
    } cases[] = {
        {EntryAt(1950, 1, 1, 0, 0, 0), vb::kNullDate},
        {EntryAt(1950, 1, 1, 0, 0, 1), vb::MakeDate(1950, 1, 1, 0, 0, 1)},
        {EntryAt(2024, 2, 31, 14, 7, 9), vb::kNullDate},
        {EntryAt(2024, 3, 5, 14, 7, 9), vb::MakeDate(2024, 3, 5, 14, 7, 9)},
    };
    for (const Case& c : cases) {
        const QByteArray f = testsupport::DownListFrames({c.e})[0];
        // ParseFileList expects list data without the 7 leading bytes, which AppendListFrame would
        // otherwise have removed.
        const auto list = down::ParseFileList(Span(f.mid(7)), 1);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_DOUBLE_EQ(list[0].tStart, c.t);
    }
}

TEST(DownFileList, FieldsAndTheExamIdMadeSafeForAFileName) {
    testsupport::TestEnv env;
    const testsupport::ScopedGlobal keepDisabled(conDisabledChar);
    // Copied before the loop overwrites the global, so the first two cases run with the program's
    // own value; keepDisabled restores it at the end.
    const QString sSaved = keepDisabled.Old();
    struct Case {
        QString disabled;
        QString sent;
        QString id;
    } cases[] = {
        {sSaved, QStringLiteral("A:1*2"), QStringLiteral("A12")},
        {sSaved, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"),
         QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123")},
        // Whatever the constant holds, the ID can never name another folder or hold control codes.
        {QString(), QStringLiteral("../x/y\\z"), QStringLiteral("xyz")},
        {QString(), QStringLiteral(" A\x01\tB\x7f "), QStringLiteral("AB")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent.toStdString());
        conDisabledChar = c.disabled;
        // The size of -5 must come back unchanged: parsing keeps the sign and leaves judging the
        // size to others.
        DownEntry e = Entry(9, c.sent, -5, 7);
        e.nCTGLen = 3600;
        const QByteArray f = testsupport::DownListFrames({e})[0];
        const auto list = down::ParseFileList(Span(f.mid(7)), 1);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].sID, c.id);
        EXPECT_EQ(list[0].nFileNo, 9);
        EXPECT_EQ(list[0].nCTGLen, 3600);
        EXPECT_EQ(list[0].nFileSize, -5);
        EXPECT_FALSE(list[0].bNew);
        EXPECT_FALSE(list[0].bSelected);
    }
}

}  // namespace
