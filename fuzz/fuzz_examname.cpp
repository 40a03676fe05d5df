// The names of an archive's traces (bytes, any encoding an old station's copy tool kept) as the
// exam rows keep them: every name has a row text of its own that leads back to exactly its bytes
// (a trace's row, db::RowPath, to its stem's),
// and the exam number read from a name is one a row's number holds, the digits before its "-".
#include "Viewer/database/ArchiveFiles.h"
#include "common/funlib/FolderWalk.h"
#include "fuzz/FuzzEnv.h"

#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes = fuzz::Bytes(data, size);
    // One name of a folder: no "/" and no NUL.
    bytes.replace('/', '_').replace('\0', '_');
    if (bytes.isEmpty() || bytes == "." || bytes == "..") return 0;
    const QString name = mdlFunLib::PathText(bytes);
    const QString row = db::RowStem(name);
    // No file stands in this folder: the row's own reading is the one taken.
    static const QString kArchive = QStringLiteral("/nonexistent-calvora-archive");
    FUZZ_CHECK(mdlFunLib::PathBytes(db::ExamBase(kArchive, row)) ==
               mdlFunLib::PathBytes(kArchive) + '/' + bytes);
    // A trace whose stem opens it (none of its case twins stands here) keeps the stem as its row's
    // text, which leads back to the stem's bytes; any other name's row names the file itself.
    const QString rowOfTrace = db::RowPath(kArchive, name);
    if (bytes.endsWith(".trc")) {
        FUZZ_CHECK(rowOfTrace == db::RowStem(name.chopped(4)));
        // (".trc" alone is a hidden file, whose empty stem names no exam.)
        FUZZ_CHECK(bytes.size() == 4 || mdlFunLib::PathBytes(db::ExamBase(kArchive, rowOfTrace)) ==
                                            mdlFunLib::PathBytes(kArchive) + '/' + bytes.chopped(4));
    } else {
        FUZZ_CHECK(rowOfTrace == row);
    }
    // The row text is plain text (the database column takes it as it is).
    FUZZ_CHECK(QString::fromUtf8(row.toUtf8()) == row);
    const int32_t n = db::NumberOfName(name);
    FUZZ_CHECK(n >= 0);
    if (n > 0) {
        const qsizetype dash = bytes.indexOf('-');
        FUZZ_CHECK(dash > 0);
        bool ok = false;
        FUZZ_CHECK(bytes.left(dash).toLongLong(&ok) == n && ok);
    }
    return 0;
}
