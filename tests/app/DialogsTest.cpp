// The small dialogs on their own: captions, controls and their values.
#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <sstream>

#include "app/About.h"
#include "app/RadioGroup.h"
#include "app/VersionInfo.h"
#include "app/WorkingUnit.h"
#include "app/colors.h"
#include "app/filetype_pcap_config.h"
#include "app/filetype_trap_config.h"
#include "cli/cli.h"

using namespace pex;
using namespace pex::app;

class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    // loadFrom fills the controls from a PcapOptions and settings() reads them back, so the test
    // checks both directions.
    void pcapDialogRoundTrip() {
        Tfiletype_pcap_config_form f(nullptr);
        QCOMPARE(f.windowTitle(), QString("pcap file import config"));
        // defaults: 192.168.0.0, port 23, Master
        const PcapOptions d = f.settings();
        QCOMPARE(d.ipv4, (std::array<uint8_t, 4>{192, 168, 0, 0}));
        QCOMPARE(int(d.port), 23);
        // All four filters are off by default, and the address is remote is not set.
        QVERIFY(!d.filterIsRemote && !d.ipv4Filter && !d.ipv6Filter && !d.portFilter);
        // capture times in local time unless UTC is chosen
        QVERIFY(!d.utcTimes);
        QCOMPARE(f.TimeZoneRG->title(), QString("Capture times"));
        QCOMPARE(f.TimeZoneRG->item(0)->text(), QString("Local time, with the zone"));
        QCOMPARE(f.TimeZoneRG->item(1)->text(), QString("UTC"));

        PcapOptions p;
        p.ipv6Filter = true;
        // Group 0 of the array shows in word7 and group 7 in word0, so editing word1 below changes
        // ipv6[6].
        p.ipv6 = {0x2001, 0xDB8, 0, 0, 0, 0, 0, 0x1};
        p.filterIsRemote = true;
        p.utcTimes = true;
        f.loadFrom(p);
        // utcTimes selects the second radio item.
        QCOMPARE(f.TimeZoneRG->itemIndex(), 1);
        // word7 is the leftmost group
        QCOMPARE(f.findChild<QLineEdit*>("word7")->text(), QString("2001"));
        QCOMPARE(f.findChild<QLineEdit*>("word6")->text(), QString("DB8"));
        QCOMPARE(f.findChild<QLineEdit*>("word0")->text(), QString("1"));
        f.findChild<QLineEdit*>("word1")->setText("ffff");
        f.findChild<QSpinBox*>("byte1Edit")->setValue(300);  // clamped
        const PcapOptions back = f.settings();
        QCOMPARE(back.ipv6[6], uint16_t(0xFFFF));
        QCOMPARE(back.ipv6[0], uint16_t(0x2001));
        // byte1Edit holds the first octet, and 300 comes back as 255.
        QCOMPARE(int(back.ipv4[0]), 255);
        QVERIFY(back.filterIsRemote && back.ipv6Filter && back.utcTimes);
        // the hex edits take at most four hexadecimal digits
        QLineEdit* w0 = f.findChild<QLineEdit*>("word0");
        w0->clear();
        // The g is refused and the 5 would be a fifth digit, leaving "1234".
        QTest::keyClicks(w0, "12g345");
        QCOMPARE(w0->text(), QString("1234"));
    }

    void trapDialogRoundTrip() {
        Tfiletype_trap_config_form f(nullptr);
        QCOMPARE(f.windowTitle(), QString("Trap-file Import Configuration"));
        const TrapOptions d = f.settings();
        // Intercharacter warning and timeout default to 50 and 200 ms, with all three flags off.
        QCOMPARE(d.icWarningMs, 50);
        QCOMPARE(d.icTimeoutMs, 200);
        QVERIFY(!d.rtuIsRemote && !d.extraDnpParsing && !d.useICtimeoutForDnp);
        QCOMPARE(f.TrapFileModeRG->item(1)->text(), QString("RTU as remote (ModbusR, etc.)"));
        f.intercharacterWarningEdit->setValue(0);
        f.intercharacterTimeoutEdit->setValue(12000);
        f.extraDNPparsingCB->setChecked(true);
        const TrapOptions t = f.settings();
        // The warning edit's minimum is 1 and the timeout edit's maximum is 9999, so 0 and 12000
        // are clamped.
        QCOMPARE(t.icWarningMs, 1);
        QCOMPARE(t.icTimeoutMs, 9999);
        QVERIFY(t.extraDnpParsing);
    }

    void colorsDialog() {
        TColorsForm f(nullptr);
        QCOMPARE(f.windowTitle(), QString("Colors"));
        const ColorSettings d = f.colors();
        // Colours are 0xRRGGBB, so Blue is 0x0000FF and Navy 0x000080.
        QCOMPARE(d.MasterColor, 0x0000FFu);
        QCOMPARE(d.TimestampBackgroundR, 0xFF00FFu);
        QCOMPARE(d.SelectedBackground, 0xC0C0C0u);
        QCOMPARE(f.MasterColor->currentText(), QString("Blue"));
        // a colour outside the named ones is kept
        f.ErrorBackground->setSelected(0x123456);
        QCOMPARE(f.colors().ErrorBackground, 0x123456u);
        // A colour with no name is listed by its hex value.
        QCOMPARE(f.ErrorBackground->currentText(), QString("#123456"));
        f.RemoteColor->setCurrentIndex(f.RemoteColor->findText("Navy"));
        QCOMPARE(f.colors().RemoteColor, 0x000080u);
        // only the backgrounds offer the system colours
        QVERIFY(f.SearchMatchBackground->findText("Highlight") >= 0);
        QCOMPARE(f.MasterColor->findText("Highlight"), -1);
    }

    void aboutBox() {
        bool saved = false, acceptedWhenSaved = false;
        // The callback runs when the box closes and gets the state of the accept checkbox.
        TAboutBox box(nullptr, [&](bool accepted) {
            saved = true;
            acceptedWhenSaved = accepted;
        });
        QCOMPARE(box.windowTitle(), QString("About -- Click anywhere to close ---"));
        // The same text as --version: the release and the git revision.
        std::istringstream in;
        std::ostringstream out, err;
        QCOMPARE(runCli({"--version"}, in, out, err), 0);
        // The label text with "pexiton " in front and a newline after equals the --version output.
        QCOMPARE("pexiton " + box.VersionLabel->text() + "\n", QString::fromStdString(out.str()));
        QVERIFY(box.VersionLabel->text().startsWith(PEX_TEST_VERSION " (git "));
        QCOMPARE(box.CopyrightLabel->text(), QString::fromStdString(readVersionString("LegalCopyright")));
        QVERIFY(!box.CopyrightLabel->text().isEmpty());
        // An unknown version-resource name yields an empty string.
        QCOMPARE(readVersionString("NoSuchName"), std::string());
        QCOMPARE(box.AcceptTermsCB->text(), QString("I accept terms.  Do not show this at startup."));
        box.show();
        const int before = box.height();
        box.showHistory();
        QVERIFY(box.HistoryMemo->isVisible());
        // showHistory reveals the history memo and grows the box to 40 pixels below its bottom
        // edge.
        QCOMPARE(box.height(), box.HistoryMemo->geometry().bottom() + 40);
        QVERIFY(box.height() > before);
        box.AcceptTermsCB->setChecked(true);
        // A click anywhere closes the box and reports the checked state.
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!box.isVisible());
        QVERIFY(saved && acceptedWhenSaved);
    }

    void workingWindow() {
        QWidget main;
        main.resize(400, 300);
        TWorkingForm w(&main);
        QCOMPARE(w.windowTitle(), QString("Working"));
        // The working window has no close button, so only hideWorking removes it.
        QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
        w.showProgress("Parsing...");
        QVERIFY(w.isVisible());
        QCOMPARE(w.statusText(), QString("Parsing..."));
        w.hideWorking();
        QVERIFY(!w.isVisible());
    }
};

QObject* makeDialogsTest() { return new DialogsTest; }

#include "DialogsTest.moc"
