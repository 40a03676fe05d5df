// The replies of a monitor in download mode, read by read. The first byte picks where the exchange
// starts (0 init reply, 1 file list, 2 a file of the list that the reads themselves deliver); then
// each read is a 16-bit little-endian length and that many bytes. Whatever arrives, the joined
// buffers hold whole payloads, the list keeps its limits, an exam ID can name no other folder, and
// a file never grows past its size or its 255 frames.
#include "Viewer/link/clsDownSession.h"
#include "fuzz/FuzzEnv.h"

namespace {

void CheckList(const clsDownSession& s) {
    FUZZ_CHECK(s.FileListBuf.size() == static_cast<qsizetype>(s.nFileListFrames) * down::kListPayloadLen);
    FUZZ_CHECK(s.FileList.size() <= static_cast<size_t>(down::kMaxFiles));
    for (const down::DownFile& f : s.FileList) {
        FUZZ_CHECK(f.nFileNo >= 1 && f.nFileNo <= 255);
        FUZZ_CHECK(f.sID.size() <= 30);
        for (const QChar c : f.sID)
            FUZZ_CHECK(c != u'/' && c != u'\\' && c.category() != QChar::Other_Control);
        FUZZ_CHECK(!f.sID.contains(QStringLiteral("..")));
    }
}

void CheckFile(const clsDownSession& s) {
    FUZZ_CHECK(s.FileDataBuf.size() == static_cast<qsizetype>(s.nFileDataFrames) * down::kDataPayloadLen);
    FUZZ_CHECK(s.nFileDataFrames <= down::kMaxFrames);
    const down::DownFile* f = s.CurFile();
    if (f != nullptr) FUZZ_CHECK(s.FileBytes().size() <= f->nFileSize);
    FUZZ_CHECK(s.Progress() >= 0.0f && s.Progress() <= 1.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Env& env = fuzz::Env::Get();
    if (size == 0) return 0;
    clsDownSession s;
    s.GoDownloadMode();
    const int mode = data[0] % 3;
    if (mode >= 1) s.RequireFileList();
    size_t at = 1;
    while (at + 2 <= size) {
        const size_t len = std::min<size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
        const vb::ByteSpan read(data + at + 2, len);
        at += 2 + len;
        const clsDownSession::Answer a = s.Feed(clsDownSession::kTcp, read);
        if (a.order) FUZZ_CHECK((*a.order)[0] == 0xFF && (*a.order)[1] == 0xFF);
        CheckList(s);
        if (a.kind == clsDownSession::Answer::Kind::InitAccepted) s.RequireFileList();
        if (a.kind == clsDownSession::Answer::Kind::ListComplete && mode == 2) {
            for (size_t i = 0; i < s.FileList.size(); ++i)
                if (s.RequireFileData(static_cast<int32_t>(i)).order) break;
        }
        CheckFile(s);
    }
    // The parser alone, over the input as a joined list.
    const vb::ByteSpan all(data, size);
    FUZZ_CHECK(down::ParseFileList(all, static_cast<int32_t>(size / down::kListPayloadLen + 1)).size() <=
               static_cast<size_t>(down::kMaxFiles));
    env.ClearLog();
    return 0;
}
