// Writes the seed corpus of every harness: recording files of each layout made by the test builders,
// the shipped configuration, language and demo files, and a few texts of the number and date forms.
// Usage: fuzz_seeds <seed folder> <source folder>
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <cstdio>
#include <vector>

#include "common/funlib/UnicodeText.h"
#include "fuzz/ExamRowCodec.h"
#include "tests/Vido/SerialFixture.h"
#include "tests/support/DownFrameBuilder.h"
#include "tests/support/FetalFrames.h"
#include "tests/support/FetalFramesV10V12.h"
#include "tests/support/ListFileBuilder.h"
#include "tests/support/PMPackageBuilder.h"
#include "tests/support/SpoolJobs.h"
#include "tests/support/TraceBuilders.h"

namespace {

using namespace testsupport;

// Builds sample inputs in memory and writes them as files, grouped in one subfolder per fuzz
// harness, for the harnesses to start from. The functions named after a kind of data make the
// bytes with test builders, literals or shipped files and pass them to Seed, which does the
// writing. They share just the output folder and the failure count, so main must set the folder
// first, but the order among them is free. A failure is counted and the run goes on; main turns
// the count into the exit code. Many seeds begin with control bytes that their harness takes off
// before the payload, so a change to a harness's input layout must be repeated here.
QString g_out;
// Raised for a seed that cannot be opened or written in full, a shipped file that cannot be
// opened, and a damaged PDF that came out empty.
int g_failed = 0;

// The name becomes a file name as it stands, so it must hold no slash or other character the file
// system refuses. Writing a name a second time replaces the earlier file.
void Seed(const char* harness, const QString& name, const QByteArray& bytes) {
    const QString dir = g_out + u'/' + QLatin1String(harness);
    // The result is not looked at: if the folder cannot be made, the open below fails and is
    // counted there.
    QDir().mkpath(dir);
    QFile f(dir + u'/' + name);
    // The write runs only after a successful open, and a short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) ++g_failed;
}

// Reads a file below the source folder's data directory. If it cannot be opened the failure is
// counted and readAll gives an empty array, so the caller still writes a seed, an empty one.
QByteArray Shipped(const QString& source, const QString& path) {
    QFile f(source + QStringLiteral("/data/") + path);
    if (!f.open(QIODevice::ReadOnly)) ++g_failed;
    return f.readAll();
}

// Makes the trace content that the builders for several file versions share. With marks = 3 the
// entries begin 3, 45000.0, 0, then 4, 45001.0, 2, then 5, 45002.0, 4, so no two are alike and a
// mixed-up order shows when marks are compared.
TrcContent Content(std::array<int32_t, 6> flags, int dots, int marks, int dotPerSecond = 1) {
    TrcContent c;
    c.flags = flags;
    // The second argument runs 1, 21, 41, 61, 81, 101, a different one for each channel, so that
    // channels swapped on a round trip can be told apart.
    for (int i = 0; i < 6; ++i) c.channels[static_cast<size_t>(i)] = Pattern(dots, 20 * i + 1);
    for (int i = 0; i < marks; ++i) c.events.push_back({3 + i, 45000.0 + i, 2 * i, "mark \x81\xe9"});
    c.nDotPerSecond = dotPerSecond;
    // The lambda captures nothing, so it stays valid inside the returned content after this
    // function has ended.
    c.editHead = [](QByteArray& f) {
        // Bytes above 0x7F put non-ASCII letters into a fixed-width field of the head.
        PutText(f, trcoff::kName, 60, "Zo\xeb M\xfcller");
        PutText(f, trcoff::kInHospID, 20, "H-77");
        PutLong(f, trcoff::kDevNo, 3);
    };
    return c;
}

// Besides the traces, this writes the seeds for the print spool, file name, exam name and device
// table harnesses.
void TraceSeeds() {
    {
        const QByteArray pdf = SpoolPdf({{Qt::red}, {Qt::blue, true}}, false);
        // The print spool harness opens jobs with this same SeedKey. Under another key it would
        // return before Qt's PDF reader sees the page data.
        const QByteArray key = SeedKey();
        Seed("fuzz_printspool", "two_pages", SpoolJobBytes(pdf, 2, key));
        // The PDF is the one with two pages but the head claims one, which gives the page count
        // check a disagreement to find.
        Seed("fuzz_printspool", "head_says_one", SpoolJobBytes(pdf, 1, key));
        // Jobs that once crashed or held Qt's reader, sealed so that only the page-tree check
        // stands between them and it, and one whose seal its damage broke.
        const QByteArray damaged = PdfWithDamagedTable(pdf), loop = PdfWithLoopingPageTree(pdf);
        // An empty result means the builder could not make the damaged PDF. It is counted, as the
        // seed would otherwise silently lose its purpose.
        if (damaged.isEmpty() || loop.isEmpty()) ++g_failed;
        Seed("fuzz_printspool", "damaged_table", SpoolJobBytes(damaged, 2, key));
        Seed("fuzz_printspool", "looping_page_tree", SpoolJobBytes(loop, 2, key));
        // The order matters: the job is sealed over the good PDF first, and the PDF part behind
        // the head is swapped afterwards. The head therefore still carries what was computed for
        // the undamaged bytes.
        QByteArray broken = SpoolJobBytes(pdf, 2, key);
        broken.replace(spool::kHeadBytes, pdf.size(), damaged);
        Seed("fuzz_printspool", "damaged_after_sealing", broken);
    }
    // The literal is split after \xe9 because a hex escape takes in all hex digits that follow,
    // and the next letter, e, is one. Joining the two pieces would change the bytes or fail to
    // compile.
    Seed("fuzz_filename", "latin1",
         QByteArray("7-Ren\xe9"
                    "e M\xfcller-20231105.trc"));
    // Holds a four-byte UTF-8 character, which becomes a surrogate pair in a QString, both kinds
    // of slash, and at the end a lead byte whose continuation is cut off.
    Seed("fuzz_filename", "utf8_and_cut",
         QByteArray("Ren\xc3\xa9"
                    "e/\xf0\x9f\x98\x80/a\\b\xc3"));
    // The doubled backslashes leave the text \x5C\xE9 in the seed, next to a real 0xE9 byte
    // earlier in the name.
    Seed("fuzz_examname", "latin1_and_its_readable_form",
         QByteArray("7-Ren\xe9"
                    "e-20240305\\x5C\\xE9"));
    // 2147483647 is the largest signed 32-bit integer and has ten digits; one more would no longer
    // fit.
    Seed("fuzz_examname", "past_nine_digits", QByteArray("2147483647-Anna-20240305"));
    Seed("fuzz_devtable", "two", QByteArray(" 5 ,Delivery room 1\r\n 12 ,B\r\n"));
    // Mixes line endings and adds a zero number, a line with a spare comma, a fraction, a negative
    // number and Latin-1 letters.
    Seed("fuzz_devtable", "odd", QByteArray("7\n120,Far\n0,Zero,spare\n  9.6 ,Nine\r\n-3 ,\xe9t\xe9"));
    Seed("fuzz_trc", "v30", BuildTrc30(Content({1, 1, 1, 1, 1, 1}, 40, 3)));
    // 41 dots at two per second make 20.5 seconds, so the trace does not end on a whole second.
    Seed("fuzz_trc", "v30_two_dots", BuildTrc30(Content({1, 0, 1, 0, 0, 0}, 41, 2, 2)));
    // No dots but two marks: the load must cope with empty channels while the event list is
    // filled.
    Seed("fuzz_trc", "v30_marks_only", BuildTrc30(Content({1, 0, 0, 0, 0, 0}, 0, 2)));
    Seed("fuzz_trc", "v27", BuildTrc2627(7, Content({1, 1, 0, 1, 0, 0}, 30, 2, 2)));
    Seed("fuzz_trc", "v26", BuildTrc2627(6, Content({1, 0, 1, 0, 0, 0}, 30, 2)));
    // One seed per version, named v24 to v10. Only 24 is given two dots per second; the others get
    // one.
    for (const int v : {24, 22, 21, 20, 10})
        Seed("fuzz_trc", QStringLiteral("v%1").arg(v),
             BuildTrcBlocks(v, Content({}, 20, 2, v == 24 ? 2 : 1)));
    const std::array<QByteArray, 4> four{Pattern(12, 1), Pattern(12, 2), Pattern(12, 3), Pattern(12, 4)};
    // The date and time parts are all different, so parts read in the wrong order would show.
    const QByteArray start = PackedDate(2005, 6, 7, 8, 9, 10);
    Seed("fuzz_trc", "v23",
         BuildTrc23(QStringLiteral("ID-7"), QString::fromUtf8("Zo\u00eb \u738b\u82b3"), start, 600, four,
                    {{2, start, 1, QStringLiteral("a")}, {3, start, 5, QStringLiteral("own text")}}));
    Seed("fuzz_trc", "v09", BuildTrc09(Pattern(30, 1), Pattern(30, 2)));
    Seed("fuzz_trc", "headerless", BuildTrc00(Pattern(30, 1), Pattern(30, 2), Pattern(30, 3)));
}

// Times are in days, so the trend entries lie a minute apart (1/1440 day) and the NIBP entries an
// hour (1/24 day). The third NIBP value rises from 93 to 97, which keeps the entries distinct.
void ListSeeds() {
    std::vector<ListEntry> trend, nibp;
    for (int i = 0; i < 5; ++i) {
        trend.push_back({45000.0 + i / 1440.0, {60, 97, 120, 80, 93, 18, 37, 255}});
        nibp.push_back({45000.0 + i / 24.0, {120, 80, static_cast<uint8_t>(93 + i)}});
    }
    Seed("fuzz_mvs", "five", BuildListFile(trend));
    Seed("fuzz_nbp", "five", BuildListFile(nibp));
}

void ResultSeeds() {
    std::vector<Rpt1Peak> peaks(3);
    // The first and third values change with the peak: 1 and 0, then 2 and 100, then 3 and 200.
    // The other five stay the same.
    for (int i = 0; i < 3; ++i) peaks[static_cast<size_t>(i)].v = {i + 1, 0, 100 * i, 60, 35, 130, 40};
    Seed("fuzz_rpt1", "v10", BuildRpt1(1, 0, peaks, [](QByteArray& h) { PutText(h, 140, 20, "NST"); }));
    Seed("fuzz_rpt1", "old_text",
         "\"140 bpm\",\"10 bpm\",\"3\",\"0\",\"2\"\r\n2,2,1,2,2\r\n5,9,#2003-11-20 16:45:00#\r\n");
    PtgRecord r;
    r.tTime = 45000.5;
    r.fDilatation = 4.5F;
    r.sBP = "120/80";
    r.nFHR = 140;
    r.sRemarks = "remarks \x81";
    // Pairs a filled record with a default one, so the file covers set and unset fields side by
    // side.
    Seed("fuzz_ptg", "two", BuildPtg({r, PtgRecord{}}));
}

// Apart from the shipped texts, this holds the hand-written seeds for settings, registry, network
// decoding, station request, number, date and lock file harnesses.
void TextSeeds(const QString& source) {
    Seed("fuzz_lan", "english", Shipped(source, QStringLiteral("oeminfo/English(US).lan")));
    Seed("fuzz_lan", "utf8", "52, \"Already running.\"\r\n12.6, \"x\"\r\nbad line\r\n");
    Seed("fuzz_langlist", "medium", "Russian\r\nEnglish(US)\r\nGerman(Standard)\r\n");
    // Starts with the UTF-8 byte order mark. The literal is broken up because the F and the a that
    // follow the escapes are hex digits. Line endings are mixed, one line is blank and the last
    // has no line end.
    Seed("fuzz_langlist", "utf8",
         "\xEF\xBB\xBF"
         "Fran\xC3\xA7"
         "ais\rCzech\n\n Greek ");
    for (const char* cfg : {"const.cfg", "alarm.cfg", "DevName.cfg"})
        Seed("fuzz_ini", QLatin1String(cfg), Shipped(source, QLatin1String(cfg)));
    Seed("fuzz_ini", "fuzz_section",
         "[FM]\r\nconMaxFHR=\"250\"\r\n[Fuzz]\r\nkey = old\r\n\r\n[Other]\r\nx=1\r\n");
    Seed("fuzz_constcfg", "const.cfg", Shipped(source, QStringLiteral("const.cfg")));
    Seed("fuzz_constcfg", "devname", Shipped(source, QStringLiteral("DevName.cfg")));
    Seed("fuzz_alarmcfg", "alarm.cfg", Shipped(source, QStringLiteral("alarm.cfg")));
    Seed("fuzz_demo", "pleth", Shipped(source, QStringLiteral("demo/PlethDemo.dat")));
    Seed("fuzz_demo", "resp", Shipped(source, QStringLiteral("demo/RespDemo.dat")));
    // FuzzIn must match the application name the .reg harness imports for. The path is the one
    // where VB's SaveSetting keeps its values, with the section as the last part.
    const QString key =
        QStringLiteral("[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\FuzzIn\\AppEx]\r\n");
    // Section fuzzsection and key SFUZZ differ just in case from the FuzzSection and sFuzz that
    // the harness writes. Its save therefore meets an existing entry in another spelling, and both
    // spellings must then read back the new text.
    Seed("fuzz_settings", "handshake",
         "[PDFCreator]\r\nInfo=Go\r\nError=\"Error[7]: a, b; c\"\r\nsExportPath=C:\\\\fm files\\\\\r\n"
         "sFileName=@@at\r\n[fuzzsection]\nSFUZZ=old\nsLong=one \\\n two\n");
    // Version 5.00 files are UTF-16, hence the encoding. The values cover escaped quotes, a dword
    // (00000409 is 1033), a hex-typed text, and the minus sign that deletes a value in this
    // format.
    Seed("fuzz_reg", "unicode",
         mdlFunLib::EncodeUtf16Le(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n") + key +
                                  QStringLiteral("\"sOrganize\"=\"Klinikum S\u00fcd \\\"3\\\"\"\r\n"
                                                 "\"nLanguage\"=dword:00000409\r\n"
                                                 "\"sLines\"=hex(1):61,00,0d,00,0a,00,62,00,00,00\r\n"
                                                 "\"sGone\"=-\r\n\r\n")));
    // The older REGEDIT4 form is an 8-bit text, so it is written as Latin-1 and not as UTF-16.
    Seed("fuzz_reg", "regedit4",
         (QStringLiteral("REGEDIT4\r\n\r\n") + key +
          QStringLiteral("\"nDEBUG\"=\"1\"\r\n\"sPath\"=\"C:\\\\fm\\\\\"\r\n"))
             .toLatin1());
    // A fetal monitor's frame (head naming device 5, one data package), a maternal ECG frame, an end
    // frame, and a style-17 step; the station's request for the live bed.
    const QByteArray fetal = QByteArray::fromHex(
        "1100FFC84F00"
        "05110201000000"
        "8C8C1E000000");
    const QByteArray maternal = QByteArray::fromHex("0800FF120A0102030405");
    Seed("fuzz_ethdecode", "fetal", QByteArray(1, '\x02') + fetal + fetal);
    // The leading zero byte is made by count and character, since a QByteArray built from a plain
    // literal would end at the zero.
    Seed("fuzz_ethdecode", "maternal_then_fetal", QByteArray(1, '\0') + maternal + maternal + fetal);
    Seed("fuzz_ethdecode", "end_and_step",
         QByteArray(1, '\x10') + QByteArray::fromHex("0400FF200000") + QByteArray::fromHex("0400FF11") +
             QByteArray(238, '\0') + fetal);
    Seed("fuzz_tovrarequest", "live", QByteArray(1, '\xFF'));
    // Lists 1, 5, 255 and 5 again: four bytes but three numbers wanted, so a repeat must change
    // nothing.
    Seed("fuzz_tovrarequest", "several", QByteArray::fromHex("0105FF05"));
    // The hex of the text serves as the file name, 1.5 becoming 312e35, because some texts hold
    // characters that are not allowed in file names everywhere.
    for (const char* v :
         {"1.5", "&HFF", "&O17", "-2.5e3", "  12abc", "1D2", "3.5", "- 4", "1,5", "\u0661\u0662"})
        Seed("fuzz_val", QString::fromUtf8(QByteArray(v).toHex()), QByteArray(v));
    // Hex names are needed here as well: the slashes in 3/5/24 would otherwise be taken as
    // folders.
    for (const char* d : {"2024-03-05 14:03:59", "2024-3-5 4:3:9", "2024-03-05", "#2003-11-20 16:45:00#",
                          "\"a, b\",2,#2003-11-20#", "05.03.24", "3/5/24"})
        Seed("fuzz_date", QString::fromUtf8(QByteArray(d).toHex()), QByteArray(d));
    // Lock files as the lock class writes them, and ones cut or damaged.
    for (const char* l : {"4242\nCalvora\nward-pc\n0123456789abcdef\n", "4242\nvade\n\n", "4242\n",
                          "-1\na\nb\n", "x\ny\nz\n"})
        Seed("fuzz_lockholder", QString::fromUtf8(QByteArray(l).toHex()), QByteArray(l));
}

// Rows of table Exam as the database object writes them (the embedded kind: date-times as ISO
// text), and one as an older writer might have left it (numbers as texts, a null signature date).
void DatabaseSeeds() {
    // Gives the 24 columns by position. The older row below overwrites numbers 4, 15 and 18
    // counted from 0, so a column added or moved here means adjusting those indexes.
    const auto row = [](qint64 id, const QString& name) {
        return QVariantList{id,
                            QStringLiteral("P-") + name,
                            name,
                            QStringLiteral("1990-02-03 00:00:00"),
                            34,
                            2,
                            1,
                            QStringLiteral("2024-08-01 00:00:00"),
                            30,
                            2,
                            QStringLiteral("H77"),
                            QStringLiteral("12"),
                            QStringLiteral("C5"),
                            QStringLiteral("NST"),
                            QStringLiteral("2024-05-20 09:30:00"),
                            1200,
                            QStringLiteral("2024/05/1-") + name + QStringLiteral("-20240602"),
                            QStringLiteral("Dr. Who"),
                            QStringLiteral("2024-05-21 08:00:00"),
                            QStringLiteral("Tech"),
                            QStringLiteral("2024-05-21 08:05:00"),
                            QStringLiteral("FM-20"),
                            3,
                            QStringLiteral("ward-pc")};
    };
    Seed("fuzz_examrow", "full", fuzz::EncodeExamRow(row(1, QStringLiteral("Anna"))));
    Seed("fuzz_examrow", "non_latin",
         fuzz::EncodeExamRow(row(7, QString::fromUtf8("Zo\u00eb \u738b\u82b3"))));
    QVariantList older = row(2147483647, QStringLiteral("Old"));
    older[4] = QStringLiteral("34");
    // A fraction held as text, in a column where the normal row has the whole number 1200.
    older[15] = QStringLiteral("1200.4");
    older[18] = QVariant();
    Seed("fuzz_examrow", "older", fuzz::EncodeExamRow(older));

    // Users.100: name 40, abbreviation 20, password 20 bytes blank-filled, profession, class.
    const auto user = [](const QByteArray& name, const QByteArray& abbr, const QByteArray& password,
                         int32_t prof, int32_t cls) {
        // leftJustified pads but does not cut, so the texts must fit their widths. 40 + 20 + 20
        // bytes and two 4-byte numbers give the 88-byte record the harness counts by.
        QByteArray r =
            name.leftJustified(40, ' ') + abbr.leftJustified(20, ' ') + password.leftJustified(20, ' ');
        // Writes the lowest byte first, so 2 becomes 02 00 00 00. The unsigned cast keeps the
        // shift well defined for negative values as well.
        for (const int32_t v : {prof, cls})
            for (int k = 0; k < 4; ++k) r += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
        return r;
    };
    Seed("fuzz_users", "hashed", user("Anna", "AN", "$AbCdEfGh0123456789_", 1, 2));
    // Three users with distinct names is the most the harness takes through the database. The
    // first abbreviation fills all 20 bytes, and the harness expects it back as its first ten
    // characters, 0123456789.
    Seed("fuzz_users", "three_hashed",
         user("Bert", "0123456789ABCDEFGHIJ", "$AAAAAAAA-_-_-_-_zzz", 2, 0) +
             user(" Zo\xeb\x81", "x", "$0000000000000000000", 1, 1) +
             user("Carl", "", "$aaaaaaaaaaaaaaaaaaa", 3, 9));
    // Two records and four spare bytes make 180 bytes, and 180 / 88 gives 2, so the harness
    // expects two users and the tail ignored.
    Seed("fuzz_users", "older_clear",
         user("Zo\xeb M\xfcller", "0123456789ABCDEFGHIJ", "secret", 2, 0) + user("Bert", "", "", 1, 1) +
             "tail");

    // Reply heads: the device number the record waits for, then the head of each version.
    const auto head = [](std::initializer_list<int> bytes) {
        // Bytes are appended one by one, so zeros are kept and a value such as 255 keeps its bit
        // pattern in a char.
        QByteArray b;
        for (const int v : bytes) b += static_cast<char>(v);
        return b;
    };
    // The first number is the device the record waits for. 255 accepts a head from any device; the
    // two seeds below name the same device in the record and in the head.
    Seed("fuzz_rs485", "v10", head({255, 1, 0x10, 1, 0, 11, 0, 0}));
    Seed("fuzz_rs485", "v11", head({1, 1, 0x11, 2, 31, 0, 0, 0}));
    Seed("fuzz_rs485", "v12", head({3, 3, 0x12, 11, 29, 0, 0, 0}));
    // Station requests: the sender (0 this PC), the length the socket gave, the device numbers.
    // Pieces of a line: a length byte, then that many bytes.
    Seed("fuzz_busorders", "attach_require", QByteArray::fromHex("03FFFFFC0200FA05FFFFFD00FB"));
    Seed("fuzz_busorders", "download_noise", QByteArray::fromHex("08FF00FFFFF101F0FF02FF01"));
    Seed("fuzz_stationrequest", "three", head({0, 3, 0, 0, 0, 1, 2, 255}));
    Seed("fuzz_stationrequest", "elsewhere", head({2, 2, 0, 0, 0, 4, 5}));
}

void ChartSeeds(const QString& source) {
    Seed("fuzz_ctgexpert", "shipped", Shipped(source, QStringLiteral("CTGExpert.cfg")));
    // The length is given because the first byte is zero and would end the literal. That byte is
    // even, so the harness reads the remaining 14 as Latin-1.
    Seed("fuzz_vitalcode", "codes", QByteArray("\0e064g0785064a3", 15));
    Seed("fuzz_vitalcode", "row", QByteArray(1, '\0') + "6461785064123705ffff");
}

// The picture is 40 by 12 with one pixel of another colour, so the harness must bring it to its
// own 152 by 52.
void PictureSeeds() {
    QImage img(40, 12, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setPixel(3, 4, 0);
    for (const char* format : {"BMP", "PNG", "JPG", "GIF"}) {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        // A format for which Qt has no writer makes save return false. That seed is left out and
        // not counted as a failure.
        if (img.save(&buf, format)) Seed("fuzz_signature", QString::fromLatin1(format).toLower(), bytes);
    }
}

void LinkSeeds() {
    const QByteArray head = V11Payload(101, 0x1F, {});
    const QByteArray full =
        V11Payload(101, 0x1F,
                   {FMAPPackage(140, 150, 30, 5, 0x5E), ECGPackage(125, 60, 10, 72, 18, 165, 170, 0x7A),
                    SpO2Package(60, 5, 97, 88, 1), NIBPPackage(120, 75, 92), FMIPPackage(135, 44, 0xBD)});
    Seed("fuzz_fetal", "v11_head", head);
    Seed("fuzz_fetal", "v11_all_packages", full);
    Seed("fuzz_fetal", "v10_type6", QByteArray::fromHex("0110010006"));
    Seed("fuzz_fetal", "v12_head", QByteArray::fromHex("0112050903000000"));
    Seed("fuzz_fetal", "v10_all_packages",
         V10Payload({V10Info(11, 0x06, 1), V10FMAP(140, 150, 30, 0x5E),
                     V10ECG(125, 60, 10, 72, 18, 165, 170, 0x7A), V10SpO2(60, 5, 97, 88, 1),
                     V10NIBP(120, 75, 92)}));
    Seed("fuzz_fetal", "v12_all_packages",
         V12Payload(101, 0x1F,
                    {FMAPPackage(140, 150, 30, 5, 0x5E),
                     V12ECG(125, 10, QByteArray(31, '\x20'), 72, 18, 165, 170, 0x7A),
                     V12SpO2(QByteArray(31, '\x30'), 97, 88, 1), NIBPPackage(120, 75, 92),
                     FMIPPackage(135, 44, 0xBD)}));
    const QByteArray second = Outer(Inner(full));
    // The frame with the bare head comes first so the monitor can be identified before the two
    // full frames arrive.
    Seed("fuzz_linkstream", "identify_then_decode", Outer(Inner(head)) + second + second);
    // Opens with a frame built for another device and ends in the first nine bytes of a frame,
    // leaving an unfinished rest in the stream.
    Seed("fuzz_linkstream", "other_device_and_tail", Outer(Inner(head), 7) + second + second.left(9));
    Seed("fuzz_linkstream", "maternal", Outer(Inner(QByteArray(30, '\x0E'), 18)));
    // The frame reading alone: a run of inner frames cut short, under the inner styles; an outer
    // frame under the gateway's raised bound.
    Seed("fuzz_linkframe", "inner_run",
         QByteArray(1, '\x01') + Inner(full) + Inner(head, 18) + Inner(head).left(9));
    Seed("fuzz_linkframe", "outer", QByteArray(1, '\x80') + second);
    Seed("fuzz_datagram", "live_bed", QByteArray(1, '\xFF'));
    Seed("fuzz_datagram", "frame", second);
}

// Records of [length byte][bytes], as the serial harnesses read their input.
QByteArray Records(std::initializer_list<QByteArray> reads) {
    QByteArray out;
    // The length is a single byte, so a read may hold at most 255 bytes; 300 would be stored as 44
    // and shift all that follows. An empty read becomes a lone zero byte.
    for (const QByteArray& r : reads) out.append(static_cast<char>(r.size())).append(r);
    return out;
}

void SerialSeeds() {
    using serialtest::Frame;
    using serialtest::Head;
    using serialtest::Reply;
    const QByteArray head = Head(0x11, 21, 1);
    const QByteArray reply = Reply(head, 13);
    // The bus harness takes the bare head and replies, while the single-port harness below needs
    // the same data wrapped by Frame.
    Seed("fuzz_rs485reply", "attach_require", Records({head, reply, reply}));
    Seed("fuzz_rs485reply", "v10_type9", Records({Head(0x10, 9), QByteArray(), Head(0x10, 9)}));
    // The second read carries two whole frames at once, so both must be found in one delivery.
    Seed("fuzz_serialframes", "link_and_forward", Records({Frame(head), Frame(reply) + Frame(reply)}));
    // One reply is split after five bytes over two reads and has to be joined again. Then nine
    // bytes of another are followed by an empty read, which the harness turns into the quiet gap
    // after which a begun frame is dropped.
    Seed("fuzz_serialframes", "split_and_stale",
         Records(
             {Frame(head), Frame(reply).left(5), Frame(reply).mid(5), Frame(reply).left(9), QByteArray()}));
}

// The download harness reads a start byte and then reads, each with a 16-bit length.
QByteArray DownReads(char start, const std::vector<QByteArray>& reads) {
    QByteArray out(1, start);
    for (const QByteArray& r : reads) {
        // Low byte first: a read of 300 bytes gets the length bytes 2C 01. The two bytes hold
        // lengths up to 65535.
        out.append(static_cast<char>(r.size() & 0xFF));
        out.append(static_cast<char>((r.size() >> 8) & 0xFF));
        out += r;
    }
    return out;
}

void DownSeeds() {
    std::vector<DownEntry> entries;
    // The entries must fill at least two frames, because list[1] is used below; with too few of
    // them that index would be out of range.
    for (int i = 1; i <= 13; ++i)
        entries.push_back(Entry(i, QStringLiteral("ID:%1").arg(i), 1000 * i, i % 2));
    std::vector<QByteArray> list = DownListFrames(entries);
    Seed("fuzz_downreply", "init", DownReads(0, {DownInitReply(0x80)}));
    Seed("fuzz_downreply", "list", DownReads(1, list));
    // Cuts the first frame after 300 bytes and sends the rest as a read of its own, so the reader
    // has to put it together.
    std::vector<QByteArray> split{list[0].left(300), list[0].mid(300)};
    split.push_back(list[1]);
    Seed("fuzz_downreply", "list_split", DownReads(1, split));
    // 2049 is 2 * 1024 + 1, one more than two blocks of 1024 hold, which is why three data frames
    // follow. Each is filled with its own number.
    std::vector<QByteArray> file = DownListFrames({Entry(4, QStringLiteral("A"), 2049)});
    for (int i = 1; i <= 3; ++i) file.push_back(DownDataFrame(i, QByteArray(1024, static_cast<char>(i))));
    Seed("fuzz_downreply", "file", DownReads(2, file));
}

// The maternal harness reads a byte of debug switch and modules, then one package.
void PMSeeds() {
    // 0x1D has bit 0 set, which turns the debug list on, and 0x1D & 0x1C leaves 0x1C, which sets
    // all three module bits of the bed.
    const auto seed = [](const char* name, const PMPackage& p) {
        Seed("fuzz_pmpackage", QLatin1String(name), QByteArray(1, '\x1D') + p.Bytes());
    };
    seed("ecg",
         PMPackage(PMPackage::kECG).Ramp(2, 256).Ramp(514, 128).S16(642, 80).F32(646, 0.5f).U16(662, 1));
    seed("spo2", PMPackage(PMPackage::kSpO2).Ramp(2, 256).S16(258, 97).S16(260, 80).U16(272, 2));
    // Puts an ordinary temperature beside one of -100, far outside what a body can have.
    seed("temp", PMPackage(PMPackage::kTemp).F32(2, 37.25f).F32(6, -100.0f).U16(14, 390).U16(24, 3));
    seed("nibp", PMPackage(PMPackage::kNIBP).S16(2, 93).S16(4, 120).S16(6, 80).U16(14, 0x8000));
}

}  // namespace

int main(int argc, char** argv) {
    // The program name and the two folders make three. Wrong usage exits with 2, which keeps it
    // apart from 1 for failed seeds.
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds <seed folder> <source folder>\n");
        return 2;
    }
    // Must come before the first seed: with an empty folder the paths would begin at the root of
    // the file system.
    g_out = QString::fromLocal8Bit(argv[1]);
    const QString source = QString::fromLocal8Bit(argv[2]);
    TraceSeeds();
    ListSeeds();
    ResultSeeds();
    TextSeeds(source);
    DatabaseSeeds();
    ChartSeeds(source);
    LinkSeeds();
    PictureSeeds();
    SerialSeeds();
    DownSeeds();
    PMSeeds();
    // The count also takes in shipped files that could not be read, and const.cfg is read for two
    // harnesses, so that one missing file adds two.
    if (g_failed != 0) std::fprintf(stderr, "fuzz_seeds: %d seeds could not be written\n", g_failed);
    return g_failed == 0 ? 0 : 1;
}
