// monitorsim: a simulated bedside monitor that plays a CTG recording into a running gateway, one
// second per second, and prints a line for every second it plays: the simulator's own synthetic
// recording, or a real one given as a CSV.
//
//   monitorsim --ethernet HOST:PORT [--csv FILE] [--address N]
//   monitorsim --rs485 PTY [--csv FILE] [--address N]
//   monitorsim --serial PTY [--csv FILE]
//   options: --protocol 0x10|0x11|0x12|pm (0x11), --modules ap,ip,ecg,spo2,nibp (ap,ecg,spo2,nibp),
//            --start SECOND (0), --seconds N (0: until stopped), --interval MS (1000),
//            --download-file FILE (repeatable: recordings kept in the monitor for the station's
//            download, over Ethernet or the single serial port), --cut-frame N (data frame N sent once
//            cut short), --refuse-enter N (0: the first N
//            enter orders are refused)
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "tests/support/MonitorLinks.h"
#include "tests/support/RealCtg.h"
#include "tests/support/SyntheticCtg.h"

namespace {

// Gives the exit code back, so main can end in one statement with "return Fail(...)". The value 2
// stands for a run that never began; a run that did begin ends with the event loop's own code.
int Fail(const QString& s) {
    std::fprintf(stderr, "monitorsim: %s\n", qPrintable(s));
    return 2;
}

// A sample of 255 is shown as no reading. Zero is not special: 0 prints as "0" and 254 as "254",
// so a zero in the output is a value that was played.
QString Value(uint8_t v) {
    return v == 255 ? QStringLiteral("---") : QString::number(v);
}

}  // namespace

// Arguments are checked first, then the recording is read, then the generator and the one link are
// built, and the link is started last. A bad argument or an empty recording therefore ends the
// program before any link is started. After that the event loop drives everything through the
// link's callback and the idle timer.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    cl.setApplicationDescription(QStringLiteral(
        "A simulated fetal or maternal monitor playing a CTG recording (CSV: second,fhr1,fhr2,ua) into the "
        "gateway over its Ethernet server, its RS485 bus or its single serial port."));
    cl.addHelpOption();
    const QCommandLineOption eth(QStringLiteral("ethernet"),
                                 QStringLiteral("Connect to the gateway's Ethernet port."),
                                 QStringLiteral("HOST:PORT"));
    const QCommandLineOption bus(QStringLiteral("rs485"),
                                 QStringLiteral("Answer the bus master's orders on PTY."),
                                 QStringLiteral("PTY"));
    const QCommandLineOption serial(QStringLiteral("serial"), QStringLiteral("Send frames on PTY."),
                                    QStringLiteral("PTY"));
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("The recording to play (default: the synthetic one)."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption proto(QStringLiteral("protocol"), QStringLiteral("0x10, 0x11, 0x12 or pm."),
                                   QStringLiteral("P"), QStringLiteral("0x11"));
    const QCommandLineOption mods(QStringLiteral("modules"),
                                  QStringLiteral("The fetal monitor's modules: ap, ip, ecg, spo2, nibp."),
                                  QStringLiteral("LIST"), QStringLiteral("ap,ecg,spo2,nibp"));
    const QCommandLineOption addr(QStringLiteral("address"),
                                  QStringLiteral("Bus address; on Ethernet to a local gateway, connect from "
                                                 "127.0.0.N (the gateway names a monitor by it)."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption start(QStringLiteral("start"),
                                   QStringLiteral("The recording's second to start at."),
                                   QStringLiteral("SECOND"), QStringLiteral("0"));
    const QCommandLineOption count(QStringLiteral("seconds"),
                                   QStringLiteral("Stop after N seconds (0: never)."), QStringLiteral("N"),
                                   QStringLiteral("0"));
    const QCommandLineOption interval(QStringLiteral("interval"),
                                      QStringLiteral("Milliseconds per second played."), QStringLiteral("MS"),
                                      QStringLiteral("1000"));
    const QCommandLineOption keep(QStringLiteral("download-file"),
                                  QStringLiteral("A recording the monitor keeps for the station's download "
                                                 "(repeatable; Ethernet or the single serial port)."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption refuse(QStringLiteral("refuse-enter"),
                                    QStringLiteral("Refuse the first N enter-download-mode orders."),
                                    QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption cut(QStringLiteral("cut-frame"),
                                 QStringLiteral("Send data frame N of the download once cut to its first 500 "
                                                "bytes (0: none)."),
                                 QStringLiteral("N"), QStringLiteral("0"));
    cl.addOptions({eth, bus, serial, csv, proto, mods, addr, start, count, interval, keep, refuse, cut});
    // Ends the program itself on --help, on an unknown option or on an option without its value,
    // so the code below runs only with a command line that could be parsed.
    cl.process(app);

    // Counts which of the options occur, not how often: "--serial A --serial B" counts as one, and
    // value() then gives the last, B.
    const int nLinks = int(cl.isSet(eth)) + int(cl.isSet(bus)) + int(cl.isSet(serial));
    if (nLinks != 1) return Fail(QStringLiteral("give exactly one of --ethernet, --rs485, --serial"));
    const auto protocol = monitorsim::ParseProtocol(cl.value(proto));
    if (!protocol) return Fail(QStringLiteral("unknown protocol ") + cl.value(proto));
    const auto modules = monitorsim::ParseModules(cl.value(mods));
    if (!modules) return Fail(QStringLiteral("unknown modules ") + cl.value(mods));
    if (*protocol == monitorsim::Protocol::Maternal && !cl.isSet(eth))
        return Fail(QStringLiteral("the gateway takes a maternal monitor only on its Ethernet port"));
    // Shared by the number checks below. Each conversion overwrites it, so each test must directly
    // follow its own toInt. It cannot be dropped: toInt gives 0 for text that is no number, and
    // "--seconds abc" would then pass as 0, which means playing without end.
    bool ok = false;
    const int nAddress = cl.value(addr).toInt(&ok);
    // The limit keeps the later cast to uint8_t for the bus exact (256 would become 0) and lets
    // the number stand as the last part of 127.0.0.N.
    if (!ok || nAddress < 0 || nAddress > 255) return Fail(QStringLiteral("--address must be 0..255"));
    const int nStart = cl.value(start).toInt(&ok);
    if (!ok || nStart < 0) return Fail(QStringLiteral("--start must be a second of the recording"));
    const int nSeconds = cl.value(count).toInt(&ok);
    if (!ok || nSeconds < 0) return Fail(QStringLiteral("--seconds must be 0 or more"));
    // Zero is refused here, unlike for --seconds: a QTimer with interval 0 fires on every pass of
    // the event loop, and the idle timer runs at this interval.
    const int nInterval = cl.value(interval).toInt(&ok);
    if (!ok || nInterval <= 0) return Fail(QStringLiteral("--interval must be above 0"));
    const int nRefuse = cl.value(refuse).toInt(&ok);
    if (!ok || nRefuse < 0) return Fail(QStringLiteral("--refuse-enter must be 0 or more"));
    const int nCut = cl.value(cut).toInt(&ok);
    if (!ok || nCut < 0 || nCut > 255) return Fail(QStringLiteral("--cut-frame must be 0..255"));

    const QString sSource = cl.isSet(csv) ? cl.value(csv) : QStringLiteral("the synthetic recording");
    const testsupport::RealCtg ctg =
        cl.isSet(csv) ? testsupport::ReadRealCtgFile(cl.value(csv)) : monitorsim::SyntheticCtg();
    if (ctg.Empty()) return Fail(sSource + QStringLiteral(": no recording read"));
    // Whether protocol and modules go together is known only once the generator has been made from
    // them, so Valid() is asked right after, before a link is built on it.
    const monitorsim::Generator gen(*protocol, *modules, ctg);
    if (!gen.Valid())
        return Fail(QStringLiteral("protocol 0x10 has no monitor type with the modules ") + cl.value(mods));

    std::unique_ptr<monitorsim::MonitorLink> link;
    if (cl.isSet(eth)) {
        const QString hp = cl.value(eth);
        // Split at the last colon, so that a host with colons of its own stays whole: "::1:5000"
        // gives the host "::1" and the port 5000.
        const qsizetype colon = hp.lastIndexOf(u':');
        // A missing colon and a port that is no number both give 0 here, and the range check below
        // turns both away. That check also refuses an empty host, as in ":5000", where the colon
        // is at 0.
        const int port = colon < 0 ? 0 : hp.mid(colon + 1).toInt();
        if (colon <= 0 || port <= 0 || port > 65535)
            return Fail(QStringLiteral("--ethernet needs HOST:PORT"));
        const QString host = hp.left(colon);
        QHostAddress from;
        const QHostAddress target(host);
        // The source address stays null unless --address was really given; its default of 1 does
        // not count as set. The name "localhost" is compared by itself because QHostAddress reads
        // only literal addresses and looks up no names. With "--address 3" and a loopback target
        // the source becomes 127.0.0.3.
        if (cl.isSet(addr) && (host == QLatin1String("localhost") || target.isLoopback()))
            from = QHostAddress(QStringLiteral("127.0.0.%1").arg(nAddress));
        link = std::make_unique<monitorsim::EthernetMonitor>(gen, host, static_cast<quint16>(port), from);
    } else if (cl.isSet(bus)) {
        link = std::make_unique<monitorsim::BusMonitor>(gen, cl.value(bus), static_cast<uint8_t>(nAddress));
    } else {
        link = std::make_unique<monitorsim::SerialMonitor>(gen, cl.value(serial));
    }

    if (cl.isSet(keep) && cl.isSet(bus))
        return Fail(QStringLiteral("a monitor on the RS485 bus offers no download"));
    // values() gives every repeat of the option in the order of the command line. One file that
    // cannot be read ends the run, so the link never starts with only part of the recordings asked
    // for.
    for (const QString& sFile : cl.values(keep)) {
        auto f = monitorsim::DownloadMemory::FromFile(sFile);
        if (!f) return Fail(sFile + QStringLiteral(": cannot be read"));
        link->memory.Add(std::move(*f));
    }
    link->memory.nRefuseEnter = nRefuse;
    link->memory.nCutFrame = nCut;
    if (!link->memory.Empty()) {
        std::printf("monitorsim: %d recordings kept for download\n", static_cast<int>(link->memory.Count()));
    }
    std::printf("monitorsim: protocol %s, monitor type %d, modules %d, %d seconds in %s\n",
                qPrintable(monitorsim::ProtocolName(*protocol)), gen.MonitorType(), gen.Modules(), gen.Rows(),
                qPrintable(sSource));
    std::printf("second  FHR1  FHR2    UA  link\n");
    std::fflush(stdout);
    QElapsedTimer sinceLast;
    sinceLast.start();
    int nPlayed = 0;
    // Set before Start, so that the first second played is printed too. Each call also restarts
    // the clock that the idle timer reads, which keeps the idle line away while seconds are
    // coming.
    link->onSecond = [&](int, const monitorsim::Second& v, const QString& state) {
        std::printf("%6d  %4s  %4s  %4s  %s\n", v.nRow, qPrintable(Value(v.fhr1)), qPrintable(Value(v.fhr2)),
                    qPrintable(Value(v.ua)), qPrintable(state));
        // Flushed line by line, because stdout is buffered in blocks when it goes to a pipe or a
        // file, and a reader there would see the seconds late and in bunches.
        std::fflush(stdout);
        sinceLast.restart();
        // With --seconds 0 the first test already fails, so nothing is counted and the run goes
        // on. With 3, the third call raises the count to 3 and quits after its line is out. Idle
        // lines do not pass through here and do not count.
        if (nSeconds > 0 && ++nPlayed >= nSeconds) QCoreApplication::quit();
    };
    // On the bus the master's orders set the pace: a line a second also while none come.
    QTimer idle;
    QObject::connect(&idle, &QTimer::timeout, &idle, [&] {
        // The extra half interval absorbs jitter between this timer and the link's pace. At 1000
        // ms the limit is 1500: after a last second at 0, the tick near 1000 stays silent and the
        // one near 2000 prints. The clock is not restarted here, so a line follows on each tick
        // until a second is played again.
        if (sinceLast.elapsed() < nInterval * 3 / 2) return;
        std::printf("%6s  %4s  %4s  %4s  %s\n", "-", "", "", "", qPrintable(link->State()));
        std::fflush(stdout);
    });
    idle.start(nInterval);
    link->SetNextSecond(nStart);
    // The bus link gets 0 in place of the interval, so with --rs485 the --interval option sets
    // only the timing of the idle line.
    link->SetInterval(cl.isSet(bus) ? 0 : nInterval);
    QString why;
    // Comes last, once the callback, the kept recordings, the first second and the interval are
    // all in place.
    if (!link->Start(&why)) return Fail(why);
    return QCoreApplication::exec();
}
