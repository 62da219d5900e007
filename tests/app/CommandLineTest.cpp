// The window's command line: /P, /M, /F, /MAX, /NORM, a trailing file and the usage box.
#include "apptest.h"

#include "app/MainLogic.h"
#include "shell/commands.h"

using namespace pex;

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void protocolAndFile() {
        apptest::Env env;
        const QString trace = env.writeFile("trace.txt", "Q: 01 03 00 00 00 02 C4 0B\nR: 01 03 04 00 0A 00 0B 9A 3C\n");
        auto w = env.window();
        // Switches and their arguments are separate list entries, with the file after /F.
        w->startUp({"/P", "modbus", "/F", trace});
        QVERIFY(!w->quitRequested());
        QCOMPARE(w->session().selectedProtocol, protocolMODBUS);
        // stored at once, before the window closes
        const IniFile ini = env.storedSettings();
        // The protocol choice is written as a True/False flag per protocol in the Main section.
        QCOMPARE(ini.get("Main", "protoMODBUS.Checked").value_or(""), std::string("True"));
        QCOMPARE(ini.get("Main", "protoHEXASCII.Checked").value_or(""), std::string("False"));
        // A text trace of Q:/R: lines loads as filetypeTAPLO and keeps its lines unparsed as
        // given.
        QCOMPARE(w->session().LoadedFileType, filetypeTAPLO);
        QCOMPARE(w->unparsedLines(), (std::vector<std::string>{"Q: 01 03 00 00 00 02 C4 0B",
                                                               "R: 01 03 04 00 0A 00 0B 9A 3C"}));
        QCOMPARE(w->windowTitle(), "Pexiton (MODBUS RTU/CRC16) - " + trace);
        // The outcome depends on the build: either decoded lines and no message box, or exactly
        // one box naming the missing decoder.
        if (decoderAvailable(protocolMODBUS)) {
            QVERIFY(w->session().parsed.lineCount() > 0);
            QVERIFY(env.messages.isEmpty());
        } else {
            QCOMPARE(env.messages.size(), 1);
            QCOMPARE(env.messages[0].second, QString("The Modbus decoder is not available in this build"));
        }
    }

    void trailingFileDecodes() {
        apptest::Env env;
        auto w = env.window();
        // An absolute path is a file name, not a switch.
        w->startUp({"/p", "HEX", apptest::exampleFile("iec104-events.txt")});
        QVERIFY(!w->quitRequested());
        QCOMPARE(w->session().selectedProtocol, protocolHEXASCII);
        QCOMPARE(w->loadedFile(), apptest::exampleFile("iec104-events.txt"));
        QVERIFY(w->session().parsed.lineCount() > 10);
        // After decoding from the command line, the parsed page is shown with caret and scroll at
        // the top.
        QCOMPARE(w->book()->currentWidget(), static_cast<QWidget*>(w->parsedPage()));
        QCOMPARE(w->parsedPage()->caret().line, 0);
        QCOMPARE(w->parsedPage()->firstVisibleLine(), 0);
    }

    void messageTextSplitAtChar17() {
        apptest::Env env;
        auto w = env.window();
        // Character 0x11 inside the /M text splits it into separate trace lines.
        w->startUp({"/P", "DUMP", "/M", QString("R: 01 03") + QChar(0x11) + "Q: 01 03 00 00"});
        QVERIFY(!w->quitRequested());
        QCOMPARE(w->unparsedLines(), (std::vector<std::string>{"R: 01 03", "Q: 01 03 00 00"}));
        // decoded: two hex lines, each followed by a blank line
        QCOMPARE(w->session().parsed.lineCount(), 4);
        // Index 2 is the second message's hex line; only the first 12 characters are compared
        // because the line is padded.
        QCOMPARE(OutputPage::plainText(w->session().parsed.line(2)).substr(0, 12), std::string("01 03 00 00 "));
    }

    // Each row is a command line that must end in the usage box and a quit request; "file not
    // last" puts a switch after a file name.
    void usageCases_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("two plain file names") << QStringList{"a.txt", "b.txt"};
        QTest::newRow("unknown switch") << QStringList{"/X"};
        QTest::newRow("unknown protocol") << QStringList{"/P", "PROFIBUS"};
        QTest::newRow("protocol name missing") << QStringList{"/P"};
        QTest::newRow("file not last") << QStringList{"a.txt", "/MAX"};
    }
    void usageCases() {
        QFETCH(QStringList, args);
        apptest::Env env;
        auto w = env.window();
        w->startUp(args);
        QVERIFY(w->quitRequested());
        QCOMPARE(env.messages.size(), 1);
        const QStringList lines = env.messages[0].second.split('\n');
        // The usage text has 29 lines: the syntax, the protocol list and the closing note on /M
        // length.
        QCOMPARE(lines.size(), 29);
        QCOMPARE(lines[0], QString("Usage:  pexiton [/MAX] [/NORM] [/P <protocol>] [/M \"text to parse\"] "
                                   "[/F <filename to open>]"));
        QCOMPARE(lines[10], QString("    IEC104"));
        QCOMPARE(lines[18], QString("    HEXASCII (or HEX-ASCII, or DUMP)"));
        QCOMPARE(lines[28], QString("Line length limitation of /M is limited, depending on Windows version and how "
                                    "Pexiton was launched"));
        // nothing was loaded
        QCOMPARE(w->session().LoadedFileType, filetypeUNKNOWN);
    }

    void windowState() {
        apptest::Env env;
        auto w = env.window();
        // The long form /maximized is taken like /MAX.
        w->startUp({"/maximized"});
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        // processCommandLine works on a window that has already started, so /NORM restores it.
        w->processCommandLine({"/NORM"});
        QVERIFY(!(w->windowState() & Qt::WindowMaximized));
        QVERIFY(!w->quitRequested());
    }

    void switchesTellPathsApart() {
        QVERIFY(app::isSwitchParameter("/P"));
        QVERIFY(app::isSwitchParameter("/maximized"));
        QVERIFY(!app::isSwitchParameter("/home/user/trace.txt"));
        QVERIFY(!app::isSwitchParameter("trace.txt"));
        // A lone slash is not a switch, and a path starting with a slash is not one either.
        QVERIFY(!app::isSwitchParameter("/"));
    }
};

// Each call hands the caller a new test object.
QObject* makeCommandLineTest() { return new CommandLineTest; }

#include "CommandLineTest.moc"
