// The settings file: every listed key written, read back at the next start,
// the custom delimiter question, trimmed delimiters and the write retries.
#include "apptest.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "app/About.h"
#include "app/CustomDelimiters.h"
#include "app/MainLogic.h"
#include "app/RadioGroup.h"
#include "app/colors.h"
#include "app/filetype_pcap_config.h"
#include "app/filetype_trap_config.h"

using namespace pex;

// Each test slot builds its own apptest::Env, so its settings file sits in a fresh temporary
// folder and no test sees values stored by another.
class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    // The first window lives only inside the inner block, so the file is read after that window is
    // gone. The second half loads the stored file and starts a new window on it, which checks the
    // full round trip.
    void everyKeyWrittenAndReadBack() {
        apptest::Env env;
        {
            // env.window() also writes AcceptTermsCB.Checked=True into the file when that key is
            // absent, so the About box stays out of the way at start-up.
            auto w = env.window();
            w->startUp({});
            // These three actions choose Series 5 with the LRC check and the HARRIS vendor. The
            // title and menu checks after the restart depend on all three choices being stored.
            w->findChild<QAction*>("protoSERIES5")->trigger();
            w->findChild<QAction*>("menuS5LRC")->trigger();
            w->findChild<QAction*>("menuHARRIS")->trigger();
            // colours dialog: queries red, selected byte lime
            w->dialogHook = [](QDialog* d) {
                if (auto* c = qobject_cast<app::TColorsForm*>(d)) {
                    c->MasterColor->setSelected(0xFF0000);
                    c->SelectedBackground->setSelected(0x00FF00);
                }
                if (auto* p = qobject_cast<app::Tfiletype_pcap_config_form*>(d)) {
                    p->ipv4FilterCB->setChecked(true);
                    // byteEdit[3] is the fourth IPv4 byte; after the restart it reads back as
                    // ipv4[3] == 10.
                    p->byteEdit[3]->setValue(10);
                    // word[7] holds the first IPv6 group: "fe80" comes back as ipv6[0] == 0xFE80,
                    // so stored words run in the reverse order of the Options array.
                    p->word[7]->setText("fe80");
                    // Item index 1 comes back as pcap.filterIsRemote, and TimeZoneRG index 1 below
                    // comes back as pcap.utcTimes.
                    p->MasterOrRemoteSelect->setItemIndex(1);
                    p->portFilterEdit->setValue(502);
                    p->TimeZoneRG->setItemIndex(1);
                }
                if (auto* t = qobject_cast<app::Tfiletype_trap_config_form*>(d)) {
                    // Index 1 of the trap mode comes back as trap.rtuIsRemote. The 350 and the
                    // checkbox come back as icTimeoutMs and useICtimeoutForDnp.
                    t->TrapFileModeRG->setItemIndex(1);
                    t->intercharacterTimeoutEdit->setValue(350);
                    t->useICtimeoutCB->setChecked(true);
                }
                d->accept();
                return 1;
            };
            // Each show call runs dialogHook, so the values above are applied as if the user had
            // pressed OK.
            w->showColors();
            w->showPcapConfig();
            w->showTrapConfig();
            // The parsed page takes the new colour at once, before any restart.
            QCOMPARE(w->parsedPage()->colors().MasterColor, 0xFF0000u);
            w->close();
        }
        // storedSettings loads the file again from disk, so only what was really written is seen
        // here.
        const IniFile ini = env.storedSettings();
        // The loop below only checks that each key is present. Keys left at their defaults, such
        // as the unused protocols, must therefore be written too.
        const std::map<std::string, std::vector<std::string>> keys = {
            {"Main",
             {"ParsedPage.Font.Charset", "ParsedPage.Font.Color", "ParsedPage.Font.Height", "ParsedPage.Font.Name",
              "ParsedPage.Font.Orientation", "ParsedPage.Font.Pitch", "ParsedPage.Font.Size", "ParsedPage.Font.Style",
              "menuDNPformatWide.Checked", "menuDNPformatStandard.Checked", "menuHARRIS.Checked",
              "menuFERRANTI.Checked", "menuS5_byPairs.Checked", "menuS5_byPoints.Checked", "menuS5CRC.Checked",
              "menuS5LRC.Checked", "protoABCIP.Checked", "protoBSAP.Checked", "protoDNP.Checked",
              "protoFISHERROC.Checked", "protoHEXASCII.Checked", "protoIEC104.Checked", "protoMODBUS.Checked",
              "protoSC1801.Checked", "protoSEL.Checked", "protoSERIES5.Checked", "protoSUPERFLO.Checked",
              "protoTotalFlow.Checked", "protoVANCOMM.Checked"}},
            {"Colors",
             {"ErrorBackground.Selected", "MasterColor.Selected", "RemoteColor.Selected", "SelectedColor.Selected",
              "TimestampBackgroundQ.Selected", "TimestampBackgroundR.Selected", "SearchMatchBackground.Selected"}},
            {"Delimiters",
             {"RxDelim1.Text", "RxDelim2.Text", "RxDelim3.Text", "TxDelim1.Text", "TxDelim2.Text", "TxDelim3.Text",
              "UseCustomCB.Checked"}},
            {"PCAP",
             {"byte1Edit.Text", "byte2edit.Text", "byte3edit.Text", "byte4edit.Text", "portFilterCB.Checked",
              "portFilterEdit.Text", "MasterOrRemoteSelect.ItemIndex", "ipv4FilterCB.Checked", "ipv6FilterCB.Checked",
              "word0.Text", "word1.Text", "word2.Text", "word3.Text", "word4.Text", "word5.Text", "word6.Text",
              "word7.Text", "TimeZoneRG.ItemIndex"}},
            {"TrapFile",
             {"TrapFileModeRG.ItemIndex", "extraDNPparsingCB.Checked", "intercharacterTimeoutEdit.Value",
              "intercharacterWarningEdit.Value", "useICtimeoutCB.Checked"}},
            {"Customer", {"AcceptTermsCB.Checked"}},
        };
        // QVERIFY2 puts the missing "section.key" into the failure message.
        for (const auto& [section, list] : keys)
            for (const auto& key : list) QVERIFY2(ini.get(section, key).has_value(), (section + "." + key).c_str());
        // Booleans are stored as the text "True" or "False", and numbers as decimal text.
        QCOMPARE(ini.get("Main", "protoSERIES5.Checked").value(), std::string("True"));
        QCOMPARE(ini.get("Main", "menuS5LRC.Checked").value(), std::string("True"));
        QCOMPARE(ini.get("PCAP", "portFilterEdit.Text").value(), std::string("502"));
        QCOMPARE(ini.get("TrapFile", "intercharacterWarningEdit.Value").value(), std::string("50"));  // default, still written

        // the next start reads them back
        auto w = env.window();
        // startUp without arguments reads the stored file; the options, menu checks and title
        // below all come from it.
        w->startUp({});
        const Options& o = w->session().options;
        QCOMPARE(w->session().selectedProtocol, protocolSERIES5);
        QCOMPARE(w->windowTitle(), QString("Pexiton (Series 5 - LRC8) - "));
        QVERIFY(w->findChild<QAction*>("menuS5LRC")->isChecked());
        QVERIFY(w->findChild<QAction*>("menuHARRIS")->isChecked());
        QCOMPARE(o.colors.MasterColor, 0xFF0000u);
        QCOMPARE(o.colors.SelectedBackground, 0x00FF00u);
        // The restored colour reaches the parsed page, not only the options.
        QCOMPARE(w->parsedPage()->colors().SelectedBackground, 0x00FF00u);
        QVERIFY(o.pcap.ipv4Filter);
        QCOMPARE(int(o.pcap.ipv4[3]), 10);
        QCOMPARE(int(o.pcap.ipv6[0]), 0xFE80);
        QVERIFY(o.pcap.filterIsRemote);
        QCOMPARE(int(o.pcap.port), 502);
        QVERIFY(o.pcap.utcTimes);
        QVERIFY(o.trap.rtuIsRemote);
        QCOMPARE(o.trap.icTimeoutMs, 350);
        QVERIFY(o.trap.useICtimeoutForDnp);
        // the dialogs open with the stored values
        QCOMPARE(w->pcapForm()->portFilterEdit->value(), 502);
        QCOMPARE(w->pcapForm()->TimeZoneRG->itemIndex(), 1);
        QCOMPARE(w->trapForm()->intercharacterTimeoutEdit->value(), 350);
        QCOMPARE(w->colorsForm()->MasterColor->selected(), 0xFF0000u);
    }

    // The font is stored as a family name, a negative height (pixel size 17 gives "-17") and a
    // bracketed style set such as "[Bold]".
    void fontStoredAndRestored() {
        apptest::Env env;
        QFont chosen("DejaVu Sans Mono");
        chosen.setPixelSize(17);
        chosen.setBold(true);
        {
            auto w = env.window();
            // UpdateINI writes the file directly; neither startUp nor closing the window is
            // needed.
            w->setPageFont(chosen);
            w->UpdateINI();
        }
        const IniFile ini = env.storedSettings();
        QCOMPARE(ini.get("Main", "ParsedPage.Font.Name").value(), std::string("DejaVu Sans Mono"));
        QCOMPARE(ini.get("Main", "ParsedPage.Font.Height").value(), std::string("-17"));
        QCOMPARE(ini.get("Main", "ParsedPage.Font.Style").value(), std::string("[Bold]"));
        // No startUp call here: the new window applies the stored font when it is built, to both
        // the parsed page and the unparsed editor.
        auto w = env.window();
        QCOMPARE(w->parsedPage()->pageFont().family(), QString("DejaVu Sans Mono"));
        QCOMPARE(w->parsedPage()->pageFont().pixelSize(), 17);
        QVERIFY(w->parsedPage()->pageFont().bold());
        QCOMPARE(w->unparsedEditor()->font().pixelSize(), 17);
    }

    // Two rows, so customDelimiterQuestion runs once with each answer.
    void customDelimiterQuestion_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("Yes keeps them") << true;
        QTest::newRow("No switches them off") << false;
    }
    // A stored UseCustomCB.Checked=True makes start-up ask exactly one question. The answer
    // decides whether custom delimiters stay on and is written back at once. The delimiter texts
    // are kept with either answer.
    void customDelimiterQuestion() {
        QFETCH(bool, answer);
        apptest::Env env;
        {
            // Only two keys are written; Env::window adds the acceptance key before the window
            // starts.
            IniFile ini;
            ini.set("Delimiters", "UseCustomCB.Checked", "True");
            ini.set("Delimiters", "TxDelim1.Text", "SEND>");
            QVERIFY(ini.save(env.settingsPath()));
        }
        // env.answer is the value the recording questionHook returns.
        env.answer = answer;
        auto w = env.window();
        w->startUp({});
        QCOMPARE(env.questions.size(), 1);
        QCOMPARE(env.questions[0].first, QString("Confirm Use Custom Delimiters"));
        QCOMPARE(env.questions[0].second,
                 QString("Last time Pexiton was run, use custom delimters was turned on\nIs this what you want now?\n"
                         "Click \"Yes\" to use custom delimiters\nClick \"No\" to use defaults"));
        QCOMPARE(w->session().options.delimiters.UseCustomCB, answer);
        QCOMPARE(w->delimitersForm()->UseCustomCB->isChecked(), answer);
        const IniFile ini = env.storedSettings();
        // The answer is already in the file after startUp, without closing the window.
        QCOMPARE(ini.get("Delimiters", "UseCustomCB.Checked").value(), std::string(answer ? "True" : "False"));
        QCOMPARE(ini.get("Delimiters", "TxDelim1.Text").value(), std::string("SEND>"));
        // TxDelim1 maps to delimiters[0].
        QCOMPARE(w->session().options.delimiters.delimiters[0], std::string("SEND>"));
    }

    // With no stored settings, custom delimiters are off and start-up asks nothing.
    void noQuestionWithoutCustomDelimiters() {
        apptest::Env env;
        auto w = env.window();
        w->startUp({});
        QVERIFY(env.questions.isEmpty());
    }

    // Delimiters typed with surrounding blanks or tabs are trimmed in the options and in the file.
    // The trimmed markers then split a hex text trace.
    void delimitersStoredTrimmed() {
        apptest::Env env;
        auto w = env.window();
        // The cast is not checked because the custom delimiters dialog is the only one this test
        // opens.
        w->dialogHook = [](QDialog* d) {
            auto* f = qobject_cast<app::TCustomDelimitersForm*>(d);
            f->TxDelim[0]->setText("  SEND>  ");
            f->RxDelim[2]->setText("\tRECV> ");
            f->UseCustomCB->setChecked(true);
            d->accept();
            return 1;
        };
        w->showCustomDelimiters();
        const auto& d = w->session().options.delimiters;
        QCOMPARE(d.delimiters[0], std::string("SEND>"));
        // RxDelim[2] lands at index 5 while TxDelim[0] is at 0: the Tx markers come first in the
        // array.
        QCOMPARE(d.delimiters[5], std::string("RECV>"));
        QVERIFY(d.UseCustomCB);
        const IniFile ini = env.storedSettings();
        // Accepting the dialog writes the file without the window closing.
        QCOMPARE(ini.get("Delimiters", "TxDelim1.Text").value(), std::string("SEND>"));
        QCOMPARE(ini.get("Delimiters", "RxDelim3.Text").value(), std::string("RECV>"));
        // the text reader takes the custom markers
        w->session().selectedProtocol = protocolHEXASCII;
        // With the HEXASCII protocol, the custom markers split this text into a query of two bytes
        // (01 02) and a response of one (03).
        w->startUp({"/M", QString("SEND> 01 02") + QChar(0x11) + "RECV> 03"});
        // Q and R index the query and response sides of the byte counts.
        QCOMPARE(w->session().parseStats.rawBytes[Q], 2);
        QCOMPARE(w->session().parseStats.rawBytes[R], 1);
    }

    // While the terms are not accepted the About box opens at start-up. Ticking the box and
    // closing it stores True, so the next start skips it.
    void aboutBoxAcceptance() {
        apptest::Env env;
        {
            // An explicit False keeps Env::window from seeding True.
            IniFile ini;
            ini.set("Customer", "AcceptTermsCB.Checked", "False");
            QVERIFY(ini.save(env.settingsPath()));
        }
        auto w = env.window();
        w->startUp({});
        // shown at start-up while the terms are not accepted, without waiting
        QVERIFY(w->aboutBox()->isVisible());
        w->aboutBox()->AcceptTermsCB->setChecked(true);
        QTest::mouseClick(w->aboutBox()->CopyrightLabel, Qt::LeftButton);  // a click anywhere closes it
        QVERIFY(!w->aboutBox()->isVisible());
        // Acceptance is in the file as soon as the box closes.
        QCOMPARE(env.storedSettings().get("Customer", "AcceptTermsCB.Checked").value(), std::string("True"));
        // A second window on the same folder reads the stored True.
        auto again = env.window();
        again->startUp({});
        QVERIFY(!again->aboutBox()->isVisible());
    }

    // writeSettingsWithRetries returns false once every attempt has failed, and true when a write
    // succeeds.
    void failedWriteIsRetriedAndIgnored() {
        apptest::Env env;
        // writeFile returns the full path of a plain file; below it is used as if it were a
        // folder.
        const QString blocker = env.writeFile("blocker", "x");
        IniFile ini;
        ini.set("Main", "k", "v");
        // the folder of the file is a plain file: every try fails
        QVERIFY(!app::writeSettingsWithRetries(ini, (blocker + "/pexiton.ini").toStdString()));
        // The "ok" folder does not exist yet, so a successful write here also creates the parent
        // folder.
        QVERIFY(app::writeSettingsWithRetries(ini, env.path("ok/pexiton.ini").toStdString()));
    }

    // Values that do not parse fall back one by one, and one message says which.
    void damagedValuesShownOnce() {
        apptest::Env env;
        IniFile ini;
        // 999 is outside 0..255 and "red" is not #RRGGBB, so both are rejected. "5" is valid and
        // must be kept.
        ini.set("PCAP", "byte1Edit.Text", "999");
        ini.set("PCAP", "byte2edit.Text", "5");
        ini.set("Colors", "MasterColor.Selected", "red");
        QVERIFY(ini.save(env.settingsPath()));
        auto w = env.window();
        w->startUp({});
        // All rejected values go into a single message, titled with the settings path. Each value
        // is named as section.key=value with the expected form.
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].first, QString::fromStdString(env.settingsPath()));
        QCOMPARE(env.messages[0].second, QString("values that do not parse, defaults used: Colors.MasterColor.Selected=red "
                                                 "(a colour #RRGGBB), PCAP.byte1Edit.Text=999 (a whole number from 0 to 255)"));
        // The bad first byte falls back to its default 192, while the valid second byte keeps 5:
        // the fallback applies to each value on its own.
        QCOMPARE(int(w->session().options.pcap.ipv4[0]), 192);
        QCOMPARE(int(w->session().options.pcap.ipv4[1]), 5);
    }

    // A file that is no settings file is kept as .bad when the window stores its settings.
    void foreignFileKeptAside() {
        // TMainForm is built directly rather than through env.window, so no acceptance key is
        // added and the foreign file stays byte for byte as written.
        apptest::Env env;
        QDir().mkpath(env.path("Daxmoor"));
        const QByteArray foreign = "my notes\nnot=settings\n";
        env.writeFile("Daxmoor/pexiton.ini", foreign);
        QList<QPair<QString, QString>> messages;
        app::TMainForm w(app::AppPaths{env.settingsPath(), env.path("data/").toStdString()});
        w.messageHook = [&messages](const QString& t, const QString& x) { messages.append({t, x}); };
        // Every question is answered Yes, and messages are collected locally.
        w.questionHook = [](const QString&, const QString&) { return true; };
        w.startUp({});
        // Reading the foreign file gives one message, and the defaults are used.
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].second.startsWith("not a settings file; the defaults are used"));
        // Storing the settings moves the foreign file aside to .bad with its bytes unchanged, then
        // writes a new settings file in its place.
        w.UpdateINI();
        QFile kept(env.path("Daxmoor/pexiton.ini.bad"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), foreign);
        QVERIFY(env.storedSettings().get("Main", "protoHEXASCII.Checked").has_value());
    }
};

// main.cpp calls this factory; the caller owns the returned object.
QObject* makeSettingsTest() { return new SettingsTest; }

#include "SettingsTest.moc"
