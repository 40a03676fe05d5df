// Checks of the download from a monitor's memory: the bytes of each order, the file list that
// list reply frames give, and the whole download against a monitor.
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include "tests/tools/probe_downrun.h"

#include "Viewer/link/clsDownSession.h"
#include "common/mdlDown.h"
#include "common/vb/Date.h"
#include "tests/tools/probe.h"

namespace {

QString Hex(const mdlDown::Order& order) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(order.data()), static_cast<qsizetype>(order.size()))
            .toHex()
            .toUpper());
}

QString KindName(clsDownSession::Answer::Kind kind) {
    using K = clsDownSession::Answer::Kind;
    switch (kind) {
        case K::Waiting:
            return QStringLiteral("waiting");
        case K::ListFrame:
            return QStringLiteral("list-frame");
        case K::ListComplete:
            return QStringLiteral("list-complete");
        case K::ListRejected:
            return QStringLiteral("list-rejected");
        case K::Unexpected:
            return QStringLiteral("unexpected");
        case K::DecodeError:
            return QStringLiteral("decode-error");
        default:
            return QStringLiteral("other");
    }
}

QJsonObject FileJson(const down::DownFile& f) {
    QJsonObject o;
    o.insert(QStringLiteral("nFileNo"), f.nFileNo);
    o.insert(QStringLiteral("sID"), f.sID);
    // The null date stands for a start time the monitor did not give validly.
    o.insert(QStringLiteral("tStart"),
             f.tStart == vb::kNullDate
                 ? QJsonValue()
                 : QJsonValue(vb::ToQDateTime(f.tStart).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    o.insert(QStringLiteral("nCTGLen"), f.nCTGLen);
    o.insert(QStringLiteral("nFileSize"), f.nFileSize);
    o.insert(QStringLiteral("bNew"), f.bNew);
    return o;
}

}  // namespace

// NAME is exit, go, list, file, ack or resend; ARG is the file number or frame index (0 for the
// orders without one).
PROBE_COMMAND("down-order", 2, "exit|go|list|file|ack|resend ARG") {
    const QString& name = args[0];
    const int32_t arg = probe::ParseInt32(args[1]);
    mdlDown::Order order{};
    std::optional<uint8_t> sum;
    if (name == QLatin1String("exit"))
        sum = mdlDown::GetExitDownloadModeOrder(order);
    else if (name == QLatin1String("go"))
        sum = mdlDown::GetGoDownloadModeOrder(order);
    else if (name == QLatin1String("list"))
        sum = mdlDown::GetFileListOrder(order);
    else if (name == QLatin1String("file"))
        sum = mdlDown::GetFileDataOrder(order, arg);
    else if (name == QLatin1String("ack"))
        sum = mdlDown::GetACKOrder(order, arg);
    else if (name == QLatin1String("resend"))
        sum = mdlDown::GetReSendOrder(order, arg);
    else
        throw probe::Error("the order is exit, go, list, file, ack or resend");
    if (!sum) throw probe::Error("no order: the argument must be 0..255");
    return Hex(order);
}

// Each HEX is one read of the link after the list was asked for; a frame may span several reads.
PROBE_COMMAND("down-list", -1, "HEX...") {
    if (args.isEmpty()) throw probe::Error("give one or more reads in hex");
    clsDownSession session;
    session.RequireFileList();
    QJsonArray answers;
    for (const QString& hex : args) {
        const QByteArray read = QByteArray::fromHex(hex.toLatin1());
        if (read.toHex().compare(hex.toLatin1(), Qt::CaseInsensitive) != 0)
            throw probe::Error("a read is bytes in hex");
        const clsDownSession::Answer a = session.Feed(clsDownSession::kTcp, vb::AsSpan(read));
        QJsonObject o;
        o.insert(QStringLiteral("kind"), KindName(a.kind));
        o.insert(QStringLiteral("order"), a.order ? QJsonValue(Hex(*a.order)) : QJsonValue());
        if (!a.sLog.isEmpty()) o.insert(QStringLiteral("log"), a.sLog);
        answers.append(o);
    }
    QJsonArray files;
    for (const down::DownFile& f : session.FileList) files.append(FileJson(f));
    QJsonObject out;
    out.insert(QStringLiteral("complete"), session.nDownloadFlow == clsDownSession::kListShown);
    out.insert(QStringLiteral("answers"), answers);
    out.insert(QStringLiteral("files"), files);
    return out;
}

// The download as the dialog runs it, against a monitor that is offering its files (through the
// gateway's Ethernet side, or on the serial port borrowed from the gateway); the files are saved in
// OUTDIR. Works on the settings store itself, since the hand-over with the gateway runs through it.
PROBE_COMMAND("download", -1, "PROGDIR OUTDIR [--port P] [--seconds S]", .nProgDirArg = 0,
              .bRealStore = true) {
    if (args.size() < 2 || args.size() % 2 != 0)
        throw probe::Error("usage: download PROGDIR OUTDIR [--port P] [--seconds S]");
    std::optional<uint16_t> nPort;
    int32_t nSeconds = 60;
    for (qsizetype i = 2; i + 1 < args.size(); i += 2) {
        const int32_t v = probe::ParseInt32(args[i + 1]);
        if (args[i] == QLatin1String("--port") && v > 0 && v < 65536)
            nPort = static_cast<uint16_t>(v);
        else if (args[i] == QLatin1String("--seconds") && v > 0)
            nSeconds = v;
        else
            throw probe::Error("--port takes 1..65535, --seconds a number above 0");
    }
    clsAppAttr attr;
    clsAppAttr* const pOld = gAppAttr;
    gAppAttr = &attr;
    const downrun::Result r =
        downrun::Run(QDir(args[1]).absolutePath(), static_cast<int64_t>(nSeconds) * 1000, nPort);
    QJsonArray flows;
    for (const int32_t n : r.flows) flows.append(n);
    QJsonArray files;
    for (const down::DownFile& f : r.files) files.append(FileJson(f));
    QJsonArray saved;
    for (const QString& s : r.saved) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), QFileInfo(s).fileName());
        o.insert(QStringLiteral("size"), QFileInfo(s).size());
        saved.append(o);
    }
    QJsonObject out;
    out.insert(QStringLiteral("flows"), flows);
    out.insert(QStringLiteral("link"), r.nLinkType == clsDownSession::kSerial ? QStringLiteral("serial")
                                       : r.nLinkType == clsDownSession::kTcp  ? QStringLiteral("tcp")
                                                                              : QStringLiteral("none"));
    out.insert(QStringLiteral("files"), files);
    out.insert(QStringLiteral("saved"), saved);
    gAppAttr = pOld;
    return out;
}
