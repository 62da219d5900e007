// Main window operations: loading by name, captions, protocol options,
// saving the analysis, the byte inspector, statistics and copies.
#include "apptest.h"

#include "../support/filelimit.h"
#include "../support/gzip.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStackedWidget>

#include "app/MainLogic.h"
#include "app/StatisticsForm.h"
#include "core/writers.h"

using namespace pex;

namespace {

// A classic pcap capture with one UDP/IPv4 packet carrying two payload bytes.
QByteArray minimalPcap() {
    // The capture is assembled byte by byte: a 24-byte global header, then one 16-byte record
    // header followed by a 44-byte Ethernet frame.
    QByteArray f;
    // Writes the lowest byte first, so the magic 0xA1B2C3D4 is stored as D4 C3 B2 A1, the
    // little-endian form a pcap reader detects.
    auto le32 = [&f](uint32_t v) { for (int i = 0; i < 4; ++i) f.append(char((v >> (8 * i)) & 0xFF)); };
    auto le16 = [&f](uint16_t v) { f.append(char(v & 0xFF)); f.append(char(v >> 8)); };
    // Global header fields: magic, version 2.4, zero time zone and accuracy, snapshot length
    // 65535, and link type 1 (Ethernet).
    le32(0xA1B2C3D4); le16(2); le16(4); le32(0); le32(0); le32(65535); le32(1);
    // 44 bytes = 14 Ethernet + 20 IPv4 header + 8 UDP header + 2 payload bytes. Bytes left at zero
    // stay zero, including the MAC addresses, IP addresses and ports.
    QByteArray pkt(44, '\0');
    pkt[12] = 0x08; pkt[13] = 0x00;                 // IPv4
    // 0x45 is IP version 4 with a five-word header. Bytes 16-17 hold the big-endian total length,
    // counted from the IP header.
    pkt[14] = 0x45; pkt[16] = 0; pkt[17] = 30;      // total length 20 + 8 + 2
    // Byte 23 is the IPv4 protocol field: 14 Ethernet bytes plus offset 9.
    pkt[23] = 17;                                   // UDP
    pkt[42] = 0x01; pkt[43] = 0x02;                 // payload
    // Record header: seconds 1000, microseconds 0, then the captured and original lengths, both
    // 44.
    le32(1000); le32(0); le32(uint32_t(pkt.size())); le32(uint32_t(pkt.size()));
    f.append(pkt);
    return f;
}

// Places a page line showing bytes of a hand-made trace, as a decoder would.
void addBytesLine(Session& s, directionType zd, const std::string& text, int32_t index, int32_t count) {
    // Passes the same direction in both direction arguments. The trap test calls it with index 0
    // and count 3 for a line showing the three R records it stored.
    s.addline_normal(zd, zd, text, index, count);
}

}  // namespace

// Each private slot is one Qt Test case. A slot named X_data supplies rows that X reads with
// QFETCH, and X runs once per row. Every case builds its own apptest::Env, so message boxes and
// files do not carry over between cases.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void loadFileKindsByName() {
        apptest::Env env;
        auto w = env.window();
        // not a pcap name: tried as a trap file, then read as text
        const QString ng = env.writeFile("capture.pcapng", "Q: 01 02\n");
        // The content is plain hex text, so the load ends up typed as TAPLO, even though the name
        // ends in pcapng.
        QVERIFY(w->loadFile(ng));
        QCOMPARE(w->session().LoadedFileType, filetypeTAPLO);
        // The trailing newline is dropped: one stored line per input line.
        QCOMPARE(w->unparsedLines(), std::vector<std::string>{"Q: 01 02"});
        QCOMPARE(w->loadedFile(), ng);
        // compressed, read through the same shell code as the command line
        const QString gz = env.writeFile("trace.txt.gz", QByteArray::fromStdString(pex::test::gzip("Q: 03 04\n")));
        QVERIFY(w->loadFile(gz));
        QCOMPARE(w->session().LoadedFileType, filetypeTAPLO);
        QCOMPARE(w->unparsedLines(), std::vector<std::string>{"Q: 03 04"});

        // a ".PCAP" name in any case goes to the pcap reader, never to the text reader
        const QString cap = env.writeFile("CAPTURE.PCAP", minimalPcap());
        // The result is not required to be true. The test only demands that the file never reaches
        // the text reader.
        const bool ok = w->loadFile(cap);
        QVERIFY(w->session().LoadedFileType != filetypeTAPLO);
        if (ok) {
            QCOMPARE(w->session().LoadedFileType, filetypePCAP);
        } else {
            // If the pcap reader rejects the file, exactly this path is the title of the last
            // message box.
            QVERIFY(!env.messages.isEmpty());
            QCOMPARE(env.messages.last().first, cap);
        }
    }

    void failedLoad() {
        apptest::Env env;
        auto w = env.window();
        // A protocol is chosen first so that the caption checked at the end has a protocol part to
        // show.
        w->selectProtocol(protocolDNP);
        QVERIFY(!w->loadFile(env.path("missing.txt")));
        // env.messages records each message box as a (title, text) pair, so its size counts the
        // boxes shown.
        QCOMPARE(env.messages.size(), 1);
        // one box, titled with the file, with the system's reason
        QCOMPARE(env.messages[0], qMakePair(env.path("missing.txt"), QString("No such file or directory")));
        // a file without trace data says so in the same way
        const QString empty = env.writeFile("empty.txt", "");
        QVERIFY(!w->loadFile(empty));
        QCOMPARE(env.messages.size(), 2);
        QCOMPARE(env.messages[1], qMakePair(empty, QString("no trace data found (not a capture, a trap file or hex text)")));
        // After a failed load the loaded-file name is the " --  " placeholder, and the caption
        // ends with it.
        QCOMPARE(w->loadedFile(), QString(" --  "));
        QCOMPARE(w->windowTitle(), QString("Pexiton (DNP) -  --  "));
    }

    void captions_data() {
        // The protocol is stored as an int because it is a test column; the case turns it back
        // with supported_protocols.
        QTest::addColumn<int>("protocol");
        // setup is empty, the name of a Modbus option preset applied before selection, or the
        // objectName of a menu action, starting with "menu", triggered after it.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("caption");
        QTest::newRow("hex") << int(protocolHEXASCII) << "" << "Pexiton (HEX/ASCII) - ";
        QTest::newRow("abcip") << int(protocolABCIP) << "" << "Pexiton (AB CIP) - ";
        QTest::newRow("bsap") << int(protocolBSAP) << "" << "Pexiton (BSAP - COMING SOON...) - ";
        QTest::newRow("dnp") << int(protocolDNP) << "" << "Pexiton (DNP) - ";
        QTest::newRow("iec") << int(protocolIEC104) << "" << "Pexiton (IEC104) - ";
        QTest::newRow("modbus rtu") << int(protocolMODBUS) << "" << "Pexiton (MODBUS RTU/CRC16) - ";
        QTest::newRow("modbus lrc set") << int(protocolMODBUS) << "lrc" << "Pexiton (MODBUS RTU/LRC8 [Plant 1]) - ";
        QTest::newRow("modbus ascii") << int(protocolMODBUS) << "ascii" << "Pexiton (MODBUS ASCII) - ";
        QTest::newRow("modbus tcp none") << int(protocolMODBUS) << "tcp" << "Pexiton (MODBUS TCP) - ";
        QTest::newRow("sc1801") << int(protocolSC1801) << "" << "Pexiton (SC1801) - ";
        QTest::newRow("sel") << int(protocolSEL) << "" << "Pexiton (SEL Fast Meter Protocol) - ";
        QTest::newRow("series5 crc") << int(protocolSERIES5) << "" << "Pexiton (Series 5 - CRC16) - ";
        QTest::newRow("series5 lrc") << int(protocolSERIES5) << "menuS5LRC" << "Pexiton (Series 5 - LRC8) - ";
        QTest::newRow("superflo") << int(protocolSUPERFLO) << "" << "Pexiton (SuperFlo) - ";
        QTest::newRow("roc") << int(protocolFISHERROC) << "" << "Pexiton (Fisher ROC/ROC+) - ";
        QTest::newRow("totalflow") << int(protocolTOTALFLOW) << "" << "Pexiton (TotalFlow [ABB]) - ";
        QTest::newRow("vancomm") << int(protocolVANCOMM) << "" << "Pexiton (Vancomm - Ferranti) - ";
        QTest::newRow("vancomm harris") << int(protocolVANCOMM) << "menuHARRIS" << "Pexiton (Vancomm - Harris) - ";
        QTest::newRow("none") << int(protocolNONE) << "" << "Pexiton (NO protocol selected) - ";
    }
    void captions() {
        QFETCH(int, protocol);
        QFETCH(QString, setup);
        QFETCH(QString, caption);
        apptest::Env env;
        auto w = env.window();
        auto& m = w->session().options.modbus;
        // These options are set before selectProtocol, so the caption built on selection already
        // reflects them. In the "lrc" row, for example, this gives "RTU/LRC8 [Plant 1]".
        if (setup == "lrc") { m.checkLRC = true; m.offsetSet = "Plant 1"; }
        if (setup == "ascii") m.encoding = ModbusASCII;
        // With the set named "-- NONE --", the expected caption has no bracketed set at all.
        if (setup == "tcp") { m.encoding = ModbusTCP; m.offsetSet = "-- NONE --"; }
        w->selectProtocol(supported_protocols(protocol));
        // Menu setups run after selection, so the caption checked is the one rebuilt by the
        // triggered action.
        if (setup.startsWith("menu")) w->findChild<QAction*>(setup)->trigger();
        QCOMPARE(w->windowTitle(), caption);
    }

    void protocolOptionsEnabled() {
        apptest::Env env;
        auto w = env.window();
        // Some options are submenus, whose enabled state lives on menuAction(). The rest are
        // looked up as plain actions.
        auto enabled = [&](const char* name) {
            if (auto* menu = w->findChild<QMenu*>(name)) return menu->menuAction()->isEnabled();
            return w->findChild<QAction*>(name)->isEnabled();
        };
        const char* options[] = {"menuDNPformat", "menuModbusFlavors", "menuS5Security", "menuS5Addressing",
                                 "menuVancomm"};
        // The failure message is the option's name, so a failing row says which option was wrongly
        // enabled at start.
        for (const char* o : options) QVERIFY2(!enabled(o), o);
        w->selectProtocol(protocolDNP);
        QVERIFY(enabled("menuDNPformat"));
        QVERIFY(!enabled("menuS5Security"));
        w->selectProtocol(protocolSERIES5);
        QVERIFY(enabled("menuS5Security"));
        QVERIFY(enabled("menuS5Addressing"));
        QVERIFY(enabled("menuDNPformat"));  // stays enabled
        QVERIFY(!enabled("menuVancomm"));
        w->selectProtocol(protocolVANCOMM);
        QVERIFY(enabled("menuVancomm"));
        w->selectProtocol(protocolMODBUS);
        QVERIFY(enabled("menuModbusFlavors"));
        // the radio items drive the options the decoders read
        w->findChild<QAction*>("menuDNPformatWide")->trigger();
        QVERIFY(w->session().options.dnpFormatWide);
        w->findChild<QAction*>("menuS5_byPoints")->trigger();
        QVERIFY(!w->session().options.series5ByPairs);
        w->findChild<QAction*>("menuS5_byPairs")->trigger();
        QVERIFY(w->session().options.series5ByPairs);
        // the protocol items form one radio group
        QVERIFY(w->findChild<QAction*>("protoMODBUS")->isChecked());
        QVERIFY(!w->findChild<QAction*>("protoDNP")->isChecked());
        // BSAP still has a caption row above, but its protocol item is hidden from the menu.
        QVERIFY(!w->findChild<QAction*>("protoBSAP")->isVisible());
    }

    void saveAnalysisFailureKeepsTheOldFileAndSaysWhy() {
        apptest::Env env;
        auto w = env.window();
        w->startUp({"/P", "HEX", "/M", "Q: 01 02 03"});
        const QString old = env.writeFile("out.txt", "old analysis");
        {
            // The limit lives only in this block, so it is lifted before the old file is read back
            // below.
            pex::test::FileSizeLimit limit(16);  // the page is longer: the write fails part way
            // An empty return means the save failed.
            QVERIFY(w->saveAnalysis(env.path("out"), 1).isEmpty());
        }
        QFile f(old);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old analysis"));
        // The filter matches any entry whose name contains out.txt. A count of one means nothing
        // else carrying that name, hidden or not, is left beside the kept file.
        QCOMPARE(QDir(env.path("")).entryList(QDir::Files | QDir::Hidden).filter("out.txt").size(), 1);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].first, QString("File write error"));
        // The text names the full path after ".txt" was appended, followed by the system's reason.
        QCOMPARE(env.messages[0].second, "Unable to write file " + old + ": File too large");

        // A path in a folder that does not exist fails the same way, with the system's reason in
        // the message.
        QVERIFY(w->saveAnalysis(env.path("gone/out"), 1).isEmpty());
        QCOMPARE(env.messages.last().second, "Unable to write file " + env.path("gone/out.txt") + ": No such file or directory");
    }

    void saveAnalysisNames_data() {
        // Filter 1 is text, 2 is RTF and 3 is HTML. The rows show that a matching extension is
        // kept in any case ("out.RTF") and that a foreign one gets the filter's extension
        // appended.
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("rtf appended") << 2 << "out" << "out.rtf";
        QTest::newRow("rtf kept") << 2 << "out.RTF" << "out.RTF";
        QTest::newRow("htm appended") << 3 << "out" << "out.htm";
        QTest::newRow("html kept") << 3 << "out.html" << "out.html";
        QTest::newRow("htm kept") << 3 << "out.htm" << "out.htm";
        QTest::newRow("txt appended") << 1 << "out" << "out.txt";
        QTest::newRow("txt kept") << 1 << "out.txt" << "out.txt";
        QTest::newRow("txt after other ext") << 1 << "out.rtf" << "out.rtf.txt";
    }
    void saveAnalysisNames() {
        QFETCH(int, filter);
        QFETCH(QString, name);
        QFETCH(QString, written);
        apptest::Env env;
        auto w = env.window();
        w->startUp({"/P", "HEX", "/M", "Q: 01 02 03"});
        // The returned path is the file actually written, extension included.
        const QString result = w->saveAnalysis(env.path(name), filter);
        QCOMPARE(result, env.path(written));
        QFile f(result);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        if (filter == 2) QVERIFY(content.startsWith("{\\rtf"));
        if (filter == 3) QVERIFY(content.contains("-//W3C//DTD HTML 3.2 Final//EN"));
        if (filter == 3) QVERIFY(content.contains("<title>PlusToHtml view</title>"));
        if (filter == 1) {
            // one text line per page line, markers removed
            QCOMPARE(content, QByteArray("01 02 03                                                        |    ...\n \n"));
        }
    }

    void byteInspectorCaptureLines() {
        // A Modbus/TCP poll and its answer, the answer cut after its unit byte: 30 and 75 ms after the poll.
        apptest::ModbusPoll m;
        test::PacketSpec& head = m.answer;
        // A Modbus/TCP header: transaction 1, protocol 0, length 5, unit 1. The length counts the
        // unit byte plus the four PDU bytes that follow in the tail packet.
        head.payload = {0, 1, 0, 0, 0, 5, 1};
        head.usec += 30000;
        test::PacketSpec tail = head;
        tail.payload = {3, 2, 0, 0x11};
        tail.seq = 507;
        // The tail is timed 45 ms after the head, which makes the byte-gap check below come out as
        // 75 - 30 = 45.
        tail.usec += 45000;
        apptest::Env env;
        auto w = env.window();
        QVERIFY(apptest::openModbusCapture(env, *w, {m.poll, head, tail}));
        const Session& s = w->session();
        // Returns the first parsed line whose plain text starts with head, or -1 if none does.
        auto lineStarting = [&](const std::string& head) {
            for (int32_t i = 0; i < s.parsed.lineCount(); ++i)
                if (OutputPage::plainText(s.parsed.line(i)).rfind(head, 0) == 0) return i;
            return -1;
        };
        const int32_t query = lineStarting("00 01 00 00 00 06"), answer = lineStarting("00 01 00 00 00 05"),
                      unit = lineStarting("01 03 02");
        QVERIFY(query >= 0 && answer >= 0 && unit >= 0);

        // The first byte of each packet, whatever its direction; a query line has its #3 marker first.
        w->parsedPage()->setCaretColumn(query, 1);
        QCOMPARE(w->statusText(), QString("Hex 00 Decimal 0 Time 0ms.  char before 0ms.  char after 0ms. "
                                          "Direction Q. Byte # 1.  FIRST BYTE OF IP PACKET"));
        w->parsedPage()->setCaretColumn(answer, 0);
        // Byte # 13: the query packet holds 12 bytes (a 6-byte header plus unit, function, address
        // and count), so the answer starts at byte 13.
        QCOMPARE(w->statusText(), QString("Hex 00 Decimal 0 Time 30ms.  char before 30ms.  char after 0ms. "
                                          "Direction R. Byte # 13.  FIRST BYTE OF IP PACKET"));
        // The cell of the answer's second packet: its flag marks the cell too.
        w->parsedPage()->setCaretColumn(unit, 3);
        // Column 3 is the second three-character cell, "03". The head carries bytes 13-19, so this
        // is byte 20. The gap before it is 75 - 30 = 45 ms.
        QCOMPARE(w->statusText(), QString("Hex 03 Decimal 3 Time 75ms.  char before 45ms.  char after 0ms. "
                                          "Direction R. Byte # 20.  FIRST BYTE OF IP PACKET"));
        QCOMPARE(w->parsedPage()->highlights().size(), size_t(1));
        QCOMPARE(w->parsedPage()->highlights()[0].first, 3);
        // The highlight spans the two hex digits and the blank after them, columns 3 to 5.
        QCOMPARE(w->parsedPage()->highlights()[0].last, 5);
        QVERIFY(s.parsed.row(unit).HasError);
        w->parsedPage()->setCaretColumn(unit, 6);
        // Column 6 is "02", byte 21. The status reads "No errors" even though the row carries
        // HasError, so the report is made per byte.
        QVERIFY(w->statusText().endsWith("Direction R. Byte # 21.  No errors"));
        QVERIFY(!w->statusText().contains("Direction Q"));

        // past the line's bytes, and on a line without bytes
        w->parsedPage()->setCaretColumn(unit, 26);
        QCOMPARE(w->statusText(), QString(" ---"));
        QVERIFY(w->parsedPage()->highlights().empty());
        // The caret goes back onto a byte first, so the next move must clear a highlight that
        // exists.
        w->parsedPage()->setCaretColumn(unit, 3);
        w->parsedPage()->setCaretColumn(0, 0);
        QCOMPARE(w->statusText(), QString(" ---"));
        QVERIFY(w->parsedPage()->highlights().empty());
    }

    void byteInspectorTrapLine() {
        apptest::Env env;
        auto w = env.window();
        Session& s = w->session();
        // The type is set by hand, and the stores are filled directly instead of loading a file.
        s.LoadedFileType = filetypeTRAP;
        // file order: R0 R1 Q0 R2 Q1
        auto rec = [](uint8_t v, int32_t idx, int32_t t, directionType d, uint8_t err = 0) {
            byteRecord b;
            b.binaryV = v;
            b.trapFileIdx = idx;
            b.btime = t;
            b.dir = d;
            b.errorBits = err;
            return b;
        };
        // Every direction's store is emptied, so only the five records below exist.
        for (TraceStore& t : s.traceData) t.clear();
        for (const byteRecord& b : {rec(0x10, 0, 0, R), rec(0x11, 1, 10, R), rec(0xC3, 3, 40, R, errFraming | errParity)})
            s.traceData[R].append(b);
        for (const byteRecord& b : {rec(0x20, 2, 25, Q), rec(0x21, 4, 70, Q)}) s.traceData[Q].append(b);
        addBytesLine(s, R, "10 11 C3", 0, 3);
        // The line was added to the session directly, so the view must be told to reread it.
        w->parsedPage()->modelChanged();

        w->parsedPage()->setCaretColumn(0, 7);
        // neighbours: record 2 and record 4, both in the other direction
        QCOMPARE(w->statusText(), QString("Hex C3 Decimal 195 Time 40ms.  char before 15ms.  char after 30ms. "
                                          "Direction R. Byte # 4.  FRAMING ERROR PARITY ERROR"));
        // the last cell of a line has no trailing blank: the highlight stops at the line's end
        QCOMPARE(w->parsedPage()->highlights()[0].first, 6);
        QCOMPARE(w->parsedPage()->highlights()[0].last, 7);
        // second byte: record 0 before it in the same direction, record 2 after it in the other
        w->parsedPage()->setCaretColumn(0, 3);
        // 0x11 is index 1 at 10 ms: 10 - 0 to index 0, and 25 - 10 to index 2.
        QCOMPARE(w->statusText(), QString("Hex 11 Decimal 17 Time 10ms.  char before 10ms.  char after 15ms. "
                                          "Direction R. Byte # 2.  No errors"));
    }

    void byteInspectorOnlyForCaptures() {
        apptest::Env env;
        auto w = env.window();
        w->startUp({"/P", "HEX", "/M", "Q: 01 02 03"});
        // With text input the status shows " ---" from the start.
        QCOMPARE(w->statusText(), QString(" ---"));
        w->parsedPage()->setCaretColumn(0, 3);
        QCOMPARE(w->statusText(), QString(" ---"));  // unchanged: text input
        QVERIFY(w->parsedPage()->highlights().empty());
    }

    void statisticsDialog() {
        apptest::Env env;
        auto w = env.window();
        // Shown before any data is loaded, every field reads 0.
        w->showStatistics();
        auto* form = w->statisticsForm();
        QCOMPARE(form->windowTitle(), QString("Statistics"));
        for (QLineEdit* e : form->edits) QCOMPARE(e->text(), QString("0"));

        // QChar(0x11) splits the /M text into two lines, giving one query of 3 bytes and one
        // response of 2.
        w->startUp({"/P", "HEX", "/M", QString("Q: 01 02 03") + QChar(0x11) + "R: 04 05"});
        // The form pointer taken after the first call is reused here, and it shows the new counts,
        // so the same form is refreshed.
        w->showStatistics();
        auto edit = [&](const char* name) { return form->findChild<QLineEdit*>(name); };
        QCOMPARE(edit("totalMessagesShow")->text(), QString("2"));
        QCOMPARE(edit("totalQshow")->text(), QString("1"));
        QCOMPARE(edit("totalRshow")->text(), QString("1"));
        QCOMPARE(edit("TotalBytesShow")->text(), QString("5"));
        QCOMPARE(edit("totalQbytesShow")->text(), QString("3"));
        QCOMPARE(edit("protoRbytesShow")->text(), QString("2"));
        // The error counters are disabled and stay at 0 for hex text input.
        for (const char* name : {"parityShow", "overrunShow", "FramingShow"}) {
            QVERIFY(!edit(name)->isEnabled());
            QCOMPARE(edit(name)->text(), QString("0"));
        }
        QVERIFY(edit("totalQshow")->isEnabled());
        // Only the file type changes, and the error fields become enabled on the next refresh.
        w->session().LoadedFileType = filetypeTRAP;
        w->showStatistics();
        QVERIFY(edit("parityShow")->isEnabled());
    }

    void copies() {
        apptest::Env env;
        auto w = env.window();
        w->startUp({"/P", "HEX", "/M", QString("Q: 41 42 43") + QChar(0x11) + "R: 44 45"});
        auto* view = w->parsedPage();
        // select from the second cell of the query line to the start of the response line
        view->setCaretColumn(0, 3);
        view->setCaretColumn(2, 2, true);
        w->copyPlainText();
        // "42 43" is padded to column 64, the ASCII part shows "ABC", and the blank line " " and
        // the selected "44" follow.
        QCOMPARE(QApplication::clipboard()->text(), QString("42 43" + QString(56, ' ') + "|    ABC\n \n44"));

        w->copyRtf();
        const QMimeData* rtf = QApplication::clipboard()->mimeData();
        QVERIFY(rtf->data("text/rtf").startsWith("{\\rtf"));
        QVERIFY(rtf->data("text/rtf").contains("42 43"));
        // Only the selection is copied: the "41" cell lies before it.
        QVERIFY(!rtf->data("text/rtf").contains("41 42"));
        QVERIFY(view->hasSelection());  // kept: there was one

        view->clearSelection();
        // With no selection the copy covers the whole page, so both byte lines appear.
        w->copyHtml();
        const QMimeData* html = QApplication::clipboard()->mimeData();
        QVERIFY(html->hasHtml());
        QVERIFY(html->html().contains("41 42 43"));
        QVERIFY(html->html().contains("44 45"));

        // Select-All covers both pages
        w->selectAllPages();
        QVERIFY(view->hasSelection());
        QCOMPARE(view->selectionEnd().line, w->session().parsed.lineCount() - 1);
        QCOMPARE(w->unparsedEditor()->textCursor().selectedText(),
                 QString("Q: 41 42 43") + QChar(QChar::ParagraphSeparator) + "R: 44 45");
    }

    void largeUnparsedPageIsReadOnlyView() {
        apptest::Env env;
        // 34 MB of text: above the editor's limit
        QByteArray text;
        // 24 byte tokens per line, followed by an empty line.
        const QByteArray line = "Q: 01 03 00 00 00 0A C5 CD 01 03 00 00 00 0A C5 CD 01 03 00 00 00 0A C5 CD\n\n";
        while (text.size() < 34 * 1024 * 1024) text += line;
        const QString file = env.writeFile("big.txt", text);
        auto w = env.window();
        w->startUp({"/P", "HEX", file});
        // Index 0 is the unparsed page.
        w->book()->setCurrentIndex(0);
        auto* stack = w->findChild<QStackedWidget*>("OriginalPage");
        QCOMPARE(stack->currentWidget()->objectName(), QString("UnparsedLargeView"));
        // The editor stays empty because the text is shown in the large read-only view instead.
        QVERIFY(w->unparsedEditor()->toPlainText().isEmpty());
        // decoding again still reads the loaded lines: 24 query bytes each
        const int32_t inputLines = int32_t(text.size() / line.size());
        QCOMPARE(w->session().parseStats.rawBytes[Q], 24 * inputLines);
        const int32_t lines = w->session().parsed.lineCount();
        // Decoding again must reuse the loaded lines rather than the empty editor. An empty editor
        // would drop rawBytes and the line count.
        w->decode();
        QCOMPARE(w->session().parsed.lineCount(), lines);
        QCOMPARE(w->session().parseStats.rawBytes[Q], 24 * inputLines);
        // a small file brings the editor back
        w->loadFile(env.writeFile("small.txt", "Q: 01\n"));
        w->book()->setCurrentIndex(0);
        QCOMPARE(stack->currentWidget(), static_cast<QWidget*>(w->unparsedEditor()));
        QCOMPARE(w->unparsedEditor()->toPlainText(), QString("Q: 01"));
    }

    void editedUnparsedPageIsDecoded() {
        apptest::Env env;
        auto w = env.window();
        w->startUp({"/P", "HEX"});
        w->book()->setCurrentIndex(0);
        // The editor's text replaces the loaded input on the next decode: here 2 query bytes and 1
        // response byte.
        w->unparsedEditor()->setPlainText("Q: 0A 0B\nR: 0C");
        w->decode();
        QCOMPARE(w->session().parseStats.rawBytes[Q], 2);
        QCOMPARE(w->session().parseStats.rawBytes[R], 1);
        // After decoding, the book switches to the parsed page.
        QCOMPARE(w->book()->currentWidget(), static_cast<QWidget*>(w->parsedPage()));
    }

    void defaultFont() {
        apptest::Env env;
        auto w = env.window();
        const QFont f = w->parsedPage()->pageFont();
        // The test's expectation depends on which fonts are installed on the machine running it.
        if (QFontDatabase::families().contains("Lucida Console")) {
            QCOMPARE(f.family(), QString("Lucida Console"));
            QCOMPARE(f.pixelSize(), 13);
        } else {
            QCOMPARE(f.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        }
        QCOMPARE(w->unparsedEditor()->font().family(), f.family());
    }
};

// Returns a new heap object with no parent, so the caller owns it.
QObject* makeMainWindowTest() { return new MainWindowTest; }

#include "MainWindowTest.moc"
