// The search and extract dialogs and commands of the window: captions and
// controls, a protocol search with F3 / Shift+F3, an extract run shown and
// saved as CSV, plain-text, time-gap and hex searches.
#include "apptest.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include "app/CriteriaDialogs.h"
#include "app/ParsedView.h"
#include "app/RadioGroup.h"
#include "app/SearchController.h"
#include "app/dnpExtract.h"
#include "app/dnpSearch.h"
#include "app/hexSearch.h"
#include "app/iecExtract.h"
#include "app/iecSearch.h"
#include "app/modExtract.h"
#include "app/modSearch.h"
#include "app/rocExtract.h"
#include "app/rocSearch.h"
#include "app/s5Extract.h"
#include "app/s5Search.h"
#include "app/vanExtract.h"
#include "app/vanSearch.h"
#include "app/textSearch.h"
#include "app/timeGapSearch.h"
#include "core/StringUtils.h"
#include "search/searchRuns.h"

using namespace pex;
using namespace pex::app;

namespace {

// Two polls of registers 10-11 of RTU 1 and their responses (check codes computed separately).
const QByteArray modbusTrace =
    "Q: 01 03 00 0A 00 02 E4 09\nR: 01 03 04 00 01 FF FF AA 43\n\n"
    "Q: 01 03 00 0A 00 02 E4 09\nR: 01 03 04 00 01 FF FF AA 43\n";

// Two responses of outstation 1 with analog input 1 (g30v2) = 100, then 130.
const QByteArray dnpTrace =
    "08:00:00.000\n"
    "R: 05 64 12 44 00 04 01 00 44 BC C0 C0 81 00 00 1E 02 00 01 01 01 64 00 73 FF\n"
    "08:00:05.000\n"
    "R: 05 64 12 44 00 04 01 00 44 BC C1 C1 81 00 00 1E 02 00 01 01 01 82 00 AD 23\n";

// Compared in full with the text of the message box, newline included, after every successful
// search.
const QString successText = "Search successful.\nUse F3/Shift-F3 to skip to next/previous match";

// Maps the dialog's current input through the protocol's criteria mapping into a fresh SearchDefs,
// so each result reflects only the controls as they are now. The protocol and kind passed must
// have a mapping, as it is dereferenced.
SearchDefs applied(CriteriaDialog* d, supported_protocols p, CriteriaKind k) {
    SearchDefs defs;
    applyCriteria(*criteriaMapping(p, k), d->input(), defs);
    return defs;
}

QStringList radioItems(RadioGroup* g) {
    QStringList items;
    // Stops at the first index for which item returns null, so the list holds items 0 to n-1 in
    // order.
    for (int i = 0; g->item(i); ++i) items << g->item(i)->text();
    return items;
}

// VANCOMM RTU 5, status group 2: point 2 set, then clear.
const QByteArray vancommTrace =
    "08:00:01.500\nQ: FE 50 05 0D 02 01 BC\nR: FD 50 05 00 20 01 3C\n"
    "\n08:00:02.250\nR: FD 50 05 00 00 01 8F\n";

// ROC host 1/0 reads TLP (1,0,13) of RTU 3/1 twice; RTU 4/1 answers it once (CRC-16/ARC computed separately).
const QByteArray rocTrace =
    "Q: 03 01 01 00 B4 04 01 01 00 0D 47 DE\n"
    "R: 01 00 03 01 B4 08 01 01 00 0D 00 00 80 3F FC 26\n"
    "R: 01 00 04 01 B4 08 01 01 00 0D 00 00 20 40 30 0D\n"
    "R: 01 00 03 01 B4 08 01 01 00 0D 00 50 9A 44 B7 74\n";

// The text of the form label of an edit.
QString labelOf(const QWidget* d, const QWidget* field) {
    // An edit's label is the QLabel whose buddy it is; without one the empty string comes back and
    // the comparison fails instead of crashing.
    for (const QLabel* l : d->findChildren<QLabel*>())
        if (l->buddy() == field) return l->text();
    return {};
}

// The object names of a window's controls in tab order, from the one that has the focus.
QStringList tabOrder(QWidget* w) {
    QStringList names;
    QWidget* first = w->focusWidget();
    if (!first) return names;
    names << first->objectName();
    // The walk follows the focus chain round until it reaches the start again, listing only
    // widgets that accept Tab focus; the focused widget itself is always listed first, and nothing
    // focused yields an empty list.
    for (QWidget* c = first->nextInFocusChain(); c != first; c = c->nextInFocusChain())
        if (c->focusPolicy() & Qt::TabFocus) names << c->objectName();
    return names;
}

// A window with a trace loaded and decoded under a protocol.
std::unique_ptr<TMainForm> windowWith(apptest::Env& env, supported_protocols p, const QByteArray& trace) {
    auto w = env.window();
    // The protocol is chosen before loading so that decode uses it; decode runs only when the file
    // loaded, and a failed load leaves an undecoded window for the caller's checks to catch.
    w->selectProtocol(p);
    const bool loaded = w->loadFile(env.writeFile("trace.txt", trace));
    if (loaded) w->decode();
    return w;
}

}  // namespace

class SearchTest : public QObject {
    Q_OBJECT
private slots:
    void searchDialogs() {
        // A null parent, so the unique_ptr owns the dialog; qobject_cast gives null for any other
        // class, which the QVERIFY catches before the pointer is used.
        std::unique_ptr<CriteriaDialog> mod(makeCriteriaDialog(protocolMODBUS, CriteriaKind::Search, nullptr));
        auto* m = qobject_cast<TmodSearchForm*>(mod.get());
        QVERIFY(m);
        QCOMPARE(m->windowTitle(), QString("MODBUS Search"));
        QCOMPARE(m->RTUsearch->RTUsearchRG->title(), QString("RTU Search"));
        QCOMPARE(radioItems(m->RTUsearch->RTUsearchRG),
                 QStringList({"Any RTU", "To or From", "Only To", "Only From"}));
        QCOMPARE(m->IndexCB->text(), QString("Data search:"));
        QCOMPARE(m->findChild<QPushButton*>("OKBtn")->text(), QString("Search"));
        // The index edit starts disabled and follows its check box.
        QVERIFY(!m->IndexEdit->isEnabled());
        m->IndexCB->setChecked(true);
        QVERIFY(m->IndexEdit->isEnabled());  // the box enables its edit
        // Item 2 is "Only To": RTU 7 goes into searchRtuTo alone, while searchRtuToOrFrom keeps
        // maxInt32.
        m->RTUsearch->RTUsearchRG->setItemIndex(2);
        m->RTUsearch->RTUedit->setText("7");
        m->IndexEdit->setText("40001");
        auto c = applied(m, protocolMODBUS, CriteriaKind::Search).criteria;
        QVERIFY(c.searchRtuFilter);
        QCOMPARE(c.searchRtuTo, 7);
        QCOMPARE(c.searchRtuToOrFrom, maxInt32);
        QVERIFY(c.searchIndexEnabled);
        QCOMPARE(c.searchIndex, 40001);
        m->RTUsearch->RTUsearchRG->setItemIndex(0);  // "Any RTU"
        // "Any RTU" turns the RTU filter off altogether.
        QVERIFY(!applied(m, protocolMODBUS, CriteriaKind::Search).criteria.searchRtuFilter);

        std::unique_ptr<CriteriaDialog> dnp(makeCriteriaDialog(protocolDNP, CriteriaKind::Search, nullptr));
        auto* d = qobject_cast<TdnpSearchForm*>(dnp.get());
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QString("DNP Search"));
        QCOMPARE(d->classCB->text(), QString("Object Class: (60 for class scans)"));
        QCOMPARE(d->VariCB->text(), QString("Variation:"));
        QCOMPARE(d->IndexCB->text(), QString("Index (coordinate)"));
        d->classCB->setChecked(true);
        d->classEdit->setText("60");
        d->VariEdit->setText("two");  // not a number, box unticked
        c = applied(d, protocolDNP, CriteriaKind::Search).criteria;
        // Only the ticked class box is enabled; the unticked variation box stays off whatever its
        // edit holds.
        QVERIFY(c.searchClassEnabled && !c.searchVariationEnabled && !c.searchIndexEnabled);
        QCOMPARE(int(c.searchClass), 60);

        std::unique_ptr<CriteriaDialog> iec(makeCriteriaDialog(protocolIEC104, CriteriaKind::Search, nullptr));
        auto* i = qobject_cast<TiecSearchForm*>(iec.get());
        QVERIFY(i);
        QCOMPARE(i->windowTitle(), QString("IEC104 Search"));
        // IEC defaults are address and object type 1; the spinners cap object type at 127 and
        // index at 16777216.
        QCOMPARE(i->addrSpinner->value(), 1);
        QCOMPARE(i->objectSpinner->value(), 1);
        QCOMPARE(i->objectSpinner->maximum(), 127);
        QCOMPARE(i->indexSpinner->maximum(), 16777216);
        i->indexSpinner->setValue(4001);
        // The untouched address and object spinners still pass their default 1 into the criteria.
        c = applied(i, protocolIEC104, CriteriaKind::Search).criteria;
        QCOMPARE(c.searchAddress, 1);
        QCOMPARE(c.searchIndex, 4001);
        QCOMPARE(c.searchObjectType, 1);

        // SEL has no search dialog, so the factory returns null.
        QVERIFY(!makeCriteriaDialog(protocolSEL, CriteriaKind::Search, nullptr));
    }

    void extractDialogs() {
        std::unique_ptr<CriteriaDialog> mod(makeCriteriaDialog(protocolMODBUS, CriteriaKind::Extract, nullptr));
        auto* m = qobject_cast<TmodExtractForm*>(mod.get());
        QVERIFY(m);
        QCOMPARE(m->windowTitle(), QString("MODBUS Extract"));
        QCOMPARE(m->findChild<QPushButton*>("OKBtn")->text(), QString("Extract"));
        QCOMPARE(radioItems(m->modbusExtractModeRG), QStringList({"Extract Data (by RTU address and registger)",
                                                                   "Extract Queries (by RTU address only)"}));
        // Item 1 is the query mode, which needs no index: the edit is disabled and
        // modbusExtractMode becomes 1.
        m->modbusExtractModeRG->item(1)->click();
        QVERIFY(!m->IndexEdit->isEnabled());  // queries by address only
        QCOMPARE(applied(m, protocolMODBUS, CriteriaKind::Extract).extract.modbusExtractMode, 1);
        // the EGU edits show the current figures; a multiplier that is no number gives 1
        m->showEgu(2.5, 1000);
        // showEgu writes two decimals and a group separator: 1000 appears as "1,000.00", and
        // reading it back still gives 1000.0.
        QCOMPARE(m->EGUMultiplierEdit->text(), QString("2.50"));
        QCOMPARE(m->EGUOffsetEdit->text(), QString("1,000.00"));
        auto e = applied(m, protocolMODBUS, CriteriaKind::Extract).extract;
        QCOMPARE(e.extractMultiplier, 2.5);
        QCOMPARE(e.extractOffset, 1000.0);
        m->EGUMultiplierEdit->setText("x");
        QCOMPARE(applied(m, protocolMODBUS, CriteriaKind::Extract).extract.extractMultiplier, 1.0);

        std::unique_ptr<CriteriaDialog> dnp(makeCriteriaDialog(protocolDNP, CriteriaKind::Extract, nullptr));
        auto* d = qobject_cast<TdnpExtractForm*>(dnp.get());
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QString("DNP Extract"));
        QCOMPARE(d->DataTypeRG->title(), QString("Data Type"));
        QCOMPARE(radioItems(d->DataTypeRG), QStringList({"Status", "Analog", "Accumulator", "Digital Output",
                                                         "Analog Output", "Control Block"}));
        QCOMPARE(d->ExtractClassScanCB->text(), QString("Show Class Scans"));
        // Item 1 of DataTypeRG is "Analog", mapped to dataAnalog; the class-scan box sets
        // extractShowClassScans.
        d->DataTypeRG->setItemIndex(1);
        d->ExtractClassScanCB->setChecked(true);
        e = applied(d, protocolDNP, CriteriaKind::Extract).extract;
        QCOMPARE(e.extractDataKind, dataAnalog);
        QVERIFY(e.extractShowClassScans);

        std::unique_ptr<CriteriaDialog> iec(makeCriteriaDialog(protocolIEC104, CriteriaKind::Extract, nullptr));
        auto* i = qobject_cast<TiecExtractForm*>(iec.get());
        QVERIFY(i);
        QCOMPARE(i->windowTitle(), QString("IEC Extract"));
        QVERIFY(i->EGUMultiplierEdit && i->EGUOffsetEdit);
        // With no control changed the IEC extract already selects dataIecObject.
        QCOMPARE(applied(i, protocolIEC104, CriteriaKind::Extract).extract.extractDataKind, dataIecObject);
    }

    void seriesFiveAndVancommDialogs() {
        const QString vanIndex = "Index.  Use <group.point> for status. Ex: 2.2";
        // One row per dialog: the class-name suffix, caption, OK-button text, whether EGU edits
        // exist, and the index label text.
        const struct {
            supported_protocols p;
            CriteriaKind k;
            const char* form;
            QString caption, ok;
            bool egu;
            QString indexLabel;
        } cases[] = {
            {protocolSERIES5, CriteriaKind::Search, "Ts5SearchForm", "Series5 Search", "Search", false,
             "Index:  (coordinate)"},
            {protocolSERIES5, CriteriaKind::Extract, "Ts5ExtractForm", "Series5 Extract", "Extract", true,
             "Index:  (coordinate)"},
            {protocolVANCOMM, CriteriaKind::Search, "TvanSearchForm", "Vancomm Search", "Search", false, vanIndex},
            {protocolVANCOMM, CriteriaKind::Extract, "TvanExtractForm", "Vancomm Extract", "Extract", false, vanIndex},
        };
        for (const auto& c : cases) {
            std::unique_ptr<CriteriaDialog> d(makeCriteriaDialog(c.p, c.k, nullptr));
            QVERIFY2(d, c.form);
            // endsWith allows a namespace prefix on the meta-object's class name.
            QVERIFY2(QString(d->metaObject()->className()).endsWith(c.form), c.form);
            QCOMPARE(d->windowTitle(), c.caption);
            QCOMPARE(d->findChild<QPushButton*>("OKBtn")->text(), c.ok);
            // Only the Series5 extract has EGU edits.
            QCOMPARE(d->EGUMultiplierEdit != nullptr, c.egu);
            // Controls are found by object name, which all four dialogs share.
            auto* address = d->findChild<QLineEdit*>("AddressEdit");
            auto* index = d->findChild<QLineEdit*>("IndexEdit");
            auto* dataType = d->findChild<RadioGroup*>("DataTypeRG");
            QVERIFY2(address && index && dataType, c.form);
            QCOMPARE(labelOf(d.get(), address), QString("RTU Address"));
            QCOMPARE(labelOf(d.get(), index), c.indexLabel);
            QCOMPARE(dataType->title(), QString("Data Type"));
            QCOMPARE(radioItems(dataType),
                     QStringList({"Status", "Analog", "Accumulator", "Digital Output", "Analog Output"}));

            address->setText("5");
            index->setText("2.2");
            // Address 5, index "2.2" and data type item 1, "Analog", go through each dialog's own
            // mapping.
            dataType->setItemIndex(1);
            SearchDefs defs = applied(d.get(), c.p, c.k);
            // Search dialogs fill defs.criteria and extract dialogs defs.extract; each comparison
            // reads the one that applies.
            const bool search = c.k == CriteriaKind::Search;
            QCOMPARE(search ? defs.criteria.searchAddress : defs.extract.extractAddress, 5);
            QCOMPARE(search ? defs.criteria.searchDataKind : defs.extract.extractDataKind, dataAnalog);
            const int32_t group = search ? defs.criteria.searchIndex : defs.extract.extractIndex;
            const int32_t point = search ? defs.criteria.searchSubIndex : defs.extract.extractSubIndex;
            // VANCOMM splits group and point; for Series 5 "2.2" is no number
            QCOMPARE(group, c.p == protocolVANCOMM ? 2 : 0);
            QCOMPARE(point, c.p == protocolVANCOMM ? 2 : 0);
            // A plain index goes into the index field with sub-index 0 for both protocols.
            index->setText("7");
            defs = applied(d.get(), c.p, c.k);
            QCOMPARE(search ? defs.criteria.searchIndex : defs.extract.extractIndex, 7);
            QCOMPARE(search ? defs.criteria.searchSubIndex : defs.extract.extractSubIndex, 0);
        }

        // Built directly rather than through the factory; the check box's object name and caption
        // are compared exactly, and ticking it still leaves modbusExtractMode at 0.
        TvanExtractForm van(nullptr);
        QCOMPARE(van.ExtractQuerriesCB->objectName(), QString("ExtractQuerriesCB"));
        QCOMPARE(van.ExtractQuerriesCB->text(), QString("Extract Querries"));
        van.ExtractQuerriesCB->setChecked(true);
        QCOMPARE(applied(&van, protocolVANCOMM, CriteriaKind::Extract).extract.modbusExtractMode, 0);
    }

    void rocDialogs() {
        // Both ROC dialogs are RocTlpDialog objects sharing its five edits; only the extract adds
        // EGU edits.
        for (const auto k : {CriteriaKind::Search, CriteriaKind::Extract}) {
            std::unique_ptr<CriteriaDialog> d(makeCriteriaDialog(protocolFISHERROC, k, nullptr));
            auto* f = qobject_cast<RocTlpDialog*>(d.get());
            QVERIFY(f);
            const bool search = k == CriteriaKind::Search;
            // The concrete class follows the kind: TrocSearchForm for search, TrocExtractForm for
            // extract.
            QVERIFY(search ? qobject_cast<TrocSearchForm*>(f) != nullptr : qobject_cast<TrocExtractForm*>(f) != nullptr);
            QCOMPARE(f->windowTitle(), QString(search ? "ROC/ROC+ Search" : "ROC/ROC+ Extract"));
            QCOMPARE(f->EGUMultiplierEdit != nullptr, !search);
            // Each edit is checked by object name and by the label bound to it as buddy.
            const QList<QPair<QLineEdit*, QString>> edits = {{f->unitEdit, "unitEdit"},
                                                             {f->groupEdit, "groupEdit"},
                                                             {f->typeEdit, "typeEdit"},
                                                             {f->locationEdit, "locationEdit"},
                                                             {f->parameterEdit, "parameterEdit"}};
            QStringList labels;
            for (const auto& [edit, name] : edits) {
                QCOMPARE(edit->objectName(), name);
                labels << labelOf(f, edit);
            }
            QCOMPARE(labels, QStringList({"RTU Unit", "RTU Group", "Type", "Location", "Parameter"}));

            f->unitEdit->setText("3");
            QTest::keyClicks(f->groupEdit, "300");  // one byte: the last digit is refused
            QCOMPARE(f->groupEdit->text(), QString("30"));
            f->groupEdit->setText("1");
            f->typeEdit->setText("1");
            f->parameterEdit->setText("13");  // the empty location counts as 0
            // tabbing goes through the dialog's own edits first, the buttons last
            f->show();
            QStringList expected = {"unitEdit", "groupEdit", "typeEdit", "locationEdit", "parameterEdit", "DeviceEdit"};
            // EGU edits come after DeviceEdit only in the extract dialog.
            if (!search) expected << "EGUMultiplierEdit" << "EGUOffsetEdit";
            QCOMPARE(tabOrder(f), expected << "OKBtn" << "CancelBtn");
            const SearchDefs defs = applied(f, protocolFISHERROC, k);
            if (search) {
                const auto& c = defs.criteria;
                // Unit 3 and group 1 give the address 769, that is 3 × 256 + 1.
                QCOMPARE(c.searchAddress, 769);
                QCOMPARE(c.searchIndex, 1);
                QCOMPARE(c.searchSubIndex, 0);
                QCOMPARE(c.searchParameter, 13);
            } else {
                const auto& e = defs.extract;
                QCOMPARE(e.extractAddress, 769);
                QCOMPARE(e.extractIndex, 1);
                QCOMPARE(e.extractSubIndex, 0);
                QCOMPARE(e.extractParameter, 13);
            }
        }
    }

    void textTimeGapAndHexDialogs() {
        TtextSearchForm t(nullptr);
        QCOMPARE(t.windowTitle(), QString("Plain Text Search"));
        QCOMPARE(radioItems(t.DirectionRG), QStringList({"Forward", "Reverse"}));
        QVERIFY(t.forward());
        QCOMPARE(t.SearchBtn->text(), QString("Search"));
        QVERIFY(t.findChild<QLabel*>("notFoundLabel"));
        // The label is shown by hand first, so the check proves that showing the dialog hides it.
        t.notFoundLabel->show();
        t.show();
        QVERIFY(!t.notFoundLabel->isVisible());  // hidden whenever the dialog is shown
        QVERIFY(!t.isModal());

        TtimeGapSearchForm g(nullptr);
        QCOMPARE(g.windowTitle(), QString("Time Gap Search"));
        QCOMPARE(g.timeGapEdit->value(), 500);

        ThexSearchForm h(nullptr);
        QCOMPARE(h.windowTitle(), QString("Search"));
        QCOMPARE(radioItems(h.searchType), QStringList({"HEX Search", "ASCII Search"}));
        for (int k = 1; k <= 8; ++k) QVERIFY(h.findChild<QLineEdit*>(QString("hexEdit%1").arg(k)));
        h.show();
        // Hex mode is the default: the hex edits are visible and the ASCII edit hidden.
        QVERIFY(h.hexEdits[0]->isVisible() && !h.asciiEdit->isVisible());
        QTest::keyClicks(h.hexEdits[0], "6g8x");  // hexadecimal digits only, two at most
        QCOMPARE(h.hexEdits[0]->text(), QString("68"));
        h.hexEdits[1]->setText("04");
        h.hexEdits[3]->setText("FF");  // after an empty edit: not taken
        // The filled edits up to the first empty one are joined with single spaces under the "hex"
        // key.
        QCOMPARE(h.input().at("hex").text, std::string("68 04"));
        h.searchType->item(1)->click();
        // Item 1, ASCII mode, swaps which edits are visible; its text goes under the "ascii" key,
        // up to 50 characters.
        QVERIFY(!h.hexEdits[0]->isVisible() && h.asciiEdit->isVisible());
        QCOMPARE(h.asciiEdit->maxLength(), 50);
        h.asciiEdit->setText("AB");
        QCOMPARE(h.input().at("ascii").text, std::string("AB"));
        h.clearBtn->click();
        // Clear empties the edits of both modes.
        QVERIFY(h.asciiEdit->text().isEmpty() && h.hexEdits[0]->text().isEmpty());
    }

    void protocolSearchAndNavigation() {
        apptest::Env env;
        auto w = windowWith(env, protocolMODBUS, modbusTrace);
        // dialogHook receives each dialog the window would run; here it fills the search form,
        // accepts it and returns Accepted as the dialog's result.
        w->dialogHook = [](QDialog* d) {
            if (auto* f = qobject_cast<TmodSearchForm*>(d)) {
                f->RTUsearch->RTUsearchRG->setItemIndex(1);  // to or from RTU 1: the four headers
                f->RTUsearch->RTUedit->setText("1");
            }
            d->accept();
            return int(QDialog::Accepted);
        };
        int beeps = 0;
        // beepHook counts beeps, which mark a move that found nothing further.
        w->beepHook = [&beeps] { ++beeps; };
        w->findChild<QAction*>("ProtocolSearch1")->trigger();
        // Exactly one message box is recorded, titled Protocol Search.
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0], qMakePair(QString("Protocol Search"), successText));
        // matchLines lists the lines of the parsed page that carry match ranges; To or From RTU 1
        // gives four.
        const std::vector<int32_t> matches = matchLines(w->session().parsed);
        QCOMPARE(int(matches.size()), 4);
        auto caretLine = [&] { return w->parsedPage()->caret().line; };
        QCOMPARE(caretLine(), matches[0]);  // on the first match
        // The search brings the Parsed page forward and puts the caret on the first match.
        QCOMPARE(w->book()->currentWidget(), static_cast<QWidget*>(w->parsedPage()));
        QVERIFY(OutputPage::plainText(w->session().parsed.line(matches[0])).find("Query:  RTU: 1") !=
                std::string::npos);

        QAction* f3 = w->findChild<QAction*>("ForwardMatch1");
        QAction* shiftF3 = w->findChild<QAction*>("BackwardMatch1");
        QCOMPARE(f3->shortcut(), QKeySequence("F3"));
        QCOMPARE(shiftF3->shortcut(), QKeySequence("Shift+F3"));
        // F3 visits each later match in turn without a beep.
        for (size_t k = 1; k < matches.size(); ++k) {
            f3->trigger();
            QCOMPARE(caretLine(), matches[k]);
        }
        QCOMPARE(beeps, 0);
        f3->trigger();  // on the last match: a beep, and the caret stays
        QCOMPARE(beeps, 1);
        QCOMPARE(caretLine(), matches.back());
        // From the last match, index 3, Shift+F3 goes back one to index 2.
        shiftF3->trigger();
        QCOMPARE(caretLine(), matches[2]);
        // From the first match Shift+F3 has nowhere to go: a second beep, and the caret stays.
        w->parsedPage()->setCaretColumn(matches[0], 0);
        shiftF3->trigger();
        QCOMPARE(beeps, 2);
        QCOMPARE(caretLine(), matches[0]);

        // "Decode" again marks the same lines
        w->decode();
        QCOMPARE(matchLines(w->session().parsed), matches);

        // nothing matches RTU 9
        w->dialogHook = [](QDialog* d) {
            // Only the RTU edit changes; the search must find nothing and leave no match lines
            // behind from the earlier run.
            if (auto* f = qobject_cast<TmodSearchForm*>(d)) f->RTUsearch->RTUedit->setText("9");
            d->accept();
            return int(QDialog::Accepted);
        };
        // ProtoSearchBtn runs the same protocol search, reporting under the same title.
        w->findChild<QAction*>("ProtoSearchBtn")->trigger();
        QCOMPARE(env.messages.last(), qMakePair(QString("Protocol Search"), QString("No match found.")));
        QVERIFY(matchLines(w->session().parsed).empty());
    }

    void captureSearchWithoutAMatch() {
        apptest::ModbusPoll m;
        // The answer's payload is replaced before the capture is written.
        m.answer.payload = {0, 1, 0, 0, 0, 5, 1, 3, 2, 0, 0x11};
        apptest::Env env;
        auto w = env.window();
        // openModbusCapture writes the poll and answer as a capture and opens it; the QVERIFY
        // stops here if that fails.
        QVERIFY(apptest::openModbusCapture(env, *w, {m.poll, m.answer}));
        QString rtu = "77";
        // rtu is captured by reference, so setting it later changes what the next search dialog
        // receives.
        w->dialogHook = [&rtu](QDialog* d) {
            if (auto* f = qobject_cast<TmodSearchForm*>(d)) {
                f->RTUsearch->RTUsearchRG->setItemIndex(1);
                f->RTUsearch->RTUedit->setText(rtu);
            }
            d->accept();
            return int(QDialog::Accepted);
        };
        int beeps = 0;
        w->beepHook = [&beeps] { ++beeps; };
        w->findChild<QAction*>("ProtocolSearch1")->trigger();
        QCOMPARE(env.messages.last(), qMakePair(QString("Protocol Search"), QString("No match found.")));
        const OutputPage& page = w->session().parsed;
        for (const auto& r : page.ranges()) QVERIFY(r.role != BackgroundRole::Match);
        QVERIFY(OutputPage::plainText(page.line(0)).rfind("MS: .pcap file loaded.", 0) == 0);

        // F3 and Shift+F3 find nothing to go to: the caret stays.
        const int32_t from = page.lineCount() - 2;
        w->parsedPage()->setCaretColumn(from, 0);
        w->findChild<QAction*>("BackwardMatch1")->trigger();
        QCOMPARE(w->parsedPage()->caret().line, from);
        w->parsedPage()->setCaretColumn(1, 0);
        w->findChild<QAction*>("ForwardMatch1")->trigger();
        QCOMPARE(w->parsedPage()->caret().line, 1);
        QCOMPARE(beeps, 2);

        // RTU 1: the poll and the answer, not the summary.
        rtu = "1";
        w->findChild<QAction*>("ProtocolSearch1")->trigger();
        QCOMPARE(env.messages.last(), qMakePair(QString("Protocol Search"), successText));
        const std::vector<int32_t> matches = matchLines(w->session().parsed);
        QCOMPARE(int(matches.size()), 2);
        // The first match must lie after the message line.
        QVERIFY(matches[0] > 0);
    }

    void unsupportedProtocols() {
        apptest::Env env;
        auto w = windowWith(env, protocolDNP, dnpTrace);
        w->dialogHook = [](QDialog* d) {
            if (auto* f = qobject_cast<TdnpExtractForm*>(d)) {
                f->AddressEdit->setText("1");
                f->IndexEdit->setText("1");
                f->DataTypeRG->setItemIndex(1);
            }
            d->accept();
            return int(QDialog::Accepted);
        };
        // A first extract under DNP succeeds; its grid as CSV is kept to compare after the failed
        // commands.
        QVERIFY(w->searchController()->dataExtract());
        const std::string grid = w->session().extracted.toCsv();
        // Under BSAP both commands return false with their own message, and the grid from the DNP
        // run stays as it was.
        w->selectProtocol(protocolBSAP);
        QVERIFY(!w->searchController()->dataExtract());
        QCOMPARE(env.messages.last(),
                 qMakePair(QString("Data Extract"), QString("This protocol does not yet have Extract support")));
        QVERIFY(!w->searchController()->protocolSearch());
        QCOMPARE(env.messages.last(),
                 qMakePair(QString("Protocol Search"), QString("This protocol does not yet have search support")));
        QCOMPARE(w->session().extracted.toCsv(), grid);  // the grid as it was
    }

    void extractRunShownAndSaved() {
        apptest::Env env;
        auto w = windowWith(env, protocolDNP, dnpTrace);
        // Before any extract, tab 2 is hidden or at least not current.
        QVERIFY(!w->book()->isTabVisible(2) || w->book()->currentIndex() != 2);
        w->dialogHook = [](QDialog* d) {
            if (auto* f = qobject_cast<TdnpExtractForm*>(d)) {
                f->AddressEdit->setText("1");
                f->IndexEdit->setText("1");
                f->DataTypeRG->setItemIndex(1);  // Analog
                f->EGUMultiplierEdit->setText("0.25");
            }
            d->accept();
            return int(QDialog::Accepted);
        };
        w->findChild<QAction*>("DataExtract1")->trigger();
        // The extract shows tab 2 and switches to it; extractActive is false once the run is done.
        QVERIFY(w->book()->isTabVisible(2));
        QCOMPARE(w->book()->currentIndex(), 2);
        QVERIFY(!w->session().search.extract.extractActive);
        QAbstractItemModel* model = w->extractGrid()->model();
        QCOMPARE(model->rowCount(), 2 + 2);  // the titles, two rows, two more
        // Seven columns, the seven fields of the CSV header below.
        QCOMPARE(model->columnCount(), 7);
        QCOMPARE(model->index(0, 0).data().toString(), QString("taplo timestamp"));
        // The multiplier 0.25 gives the EGU column: 100 × 0.25 = 25.00 and 130 × 0.25 = 32.50, and
        // the second row's delta is 130 − 100 = 30.
        QCOMPARE(model->index(1, 1).data().toString(), QString("100"));
        QCOMPARE(model->index(2, 2).data().toString(), QString("30"));
        QCOMPARE(model->index(2, 3).data().toString(), QString("32.50"));

        const QString file = env.path("points.csv");
        // The CSV has the grid's titles as header and CRLF line ends; point time is empty on both
        // rows.
        QVERIFY(w->searchController()->saveExtracted(file).ok);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("taplo timestamp,value,delta,EGU,obj ID,point time,point status\r\n"
                                         "08:00:00.000,100,0,25.00,30,,Online\r\n"
                                         "08:00:05.000,130,30,32.50,30,,Online\r\n"));

        // the EGU edits show the figures of the last extract; cancelling keeps the grid
        CriteriaDialog* dialog = w->searchController()->criteriaDialog(protocolDNP, CriteriaKind::Extract);
        w->dialogHook = [](QDialog* d) {
            d->reject();
            return int(QDialog::Rejected);
        };
        // A rejected dialog makes dataExtract return false.
        QVERIFY(!w->searchController()->dataExtract());
        QCOMPARE(dialog->EGUMultiplierEdit->text(), QString("0.25"));
        QCOMPARE(model->index(1, 1).data().toString(), QString("100"));
    }

    void rocSearchRun() {
        apptest::Env env;
        auto w = windowWith(env, protocolFISHERROC, rocTrace);
        // The hook asks for TLP (1,0,13) of unit 3, group 1.
        w->dialogHook = [](QDialog* d) {
            if (auto* f = qobject_cast<TrocSearchForm*>(d)) {
                f->unitEdit->setText("3");
                f->groupEdit->setText("1");
                f->typeEdit->setText("1");
                f->locationEdit->setText("0");
                f->parameterEdit->setText("13");
            }
            d->accept();
            return int(QDialog::Accepted);
        };
        QVERIFY(w->searchController()->protocolSearch());
        QCOMPARE(env.messages.last(), qMakePair(QString("Protocol Search"), successText));
        // the query to RTU 3/1 and its two responses; not RTU 4/1's
        const std::vector<int32_t> matches = matchLines(w->session().parsed);
        QCOMPARE(int(matches.size()), 3);
        // The caret lands on the first of the three, and each matched line decodes to the same TLP
        // text.
        QCOMPARE(w->parsedPage()->caret().line, matches[0]);
        for (int32_t line : matches)
            QCOMPARE(OutputPage::plainText(w->session().parsed.line(line)),
                     std::string("01 00 0D               TLP: (1,0,13) -- ROC_FLOAT -- Discrete Input -- Zero EU"));
    }

    // The VANCOMM extract has no EGU edits: its rows use 1 and 0, not the last extract's figures.
    void vancommExtractRun() {
        apptest::Env env;
        auto w = windowWith(env, protocolVANCOMM, vancommTrace);
        // Set before the run so the CSV proves they are ignored: each EGU equals its value, 1.00
        // and 0.00.
        w->session().search.extract.extractMultiplier = 0.25;
        w->session().search.extract.extractOffset = 7;
        w->dialogHook = [](QDialog* d) {
            if (auto* f = qobject_cast<TvanExtractForm*>(d)) {
                f->AddressEdit->setText("5");
                f->IndexEdit->setText("2.2");
                f->DataTypeRG->setItemIndex(0);  // Status
            }
            d->accept();
            return int(QDialog::Accepted);
        };
        // Index "2.2" selects group 2, point 2. The delta column holds times: the first row's
        // delta is its own timestamp, the second's is 02.250 − 01.500 = 00.750.
        QVERIFY(w->searchController()->dataExtract());
        QCOMPARE(w->book()->currentIndex(), 2);
        QCOMPARE(w->session().extracted.toCsv(), std::string("taplo timestamp,value,delta,EGU\r\n"
                                                             "08:00:01.500,1,08:00:01.500,1.00\r\n"
                                                             "08:00:02.250,0,00:00:00.750,0.00\r\n"));
    }

    void plainTextSearch() {
        apptest::Env env;
        auto w = windowWith(env, protocolHEXASCII, "Q: 41 42\nR: 61 62 63\n");
        int beeps = 0;
        w->beepHook = [&beeps] { ++beeps; };
        // The text search command sets searchText mode and shows its form.
        w->findChild<QAction*>("TextSearchBtn")->trigger();
        QCOMPARE(w->session().search.searchMode, searchText);
        TtextSearchForm* f = w->searchController()->textSearchForm();
        QVERIFY(f->isVisible());
        f->TextEdit->setText("ab");
        f->SearchBtn->click();  // from the top of the "Parsed" page, in any case
        ParsedView* page = w->parsedPage();
        QVERIFY(page->hasSelection());
        // "ab" finds "AB" first, so the match ignores case.
        QCOMPARE(page->selectedPlainText(), std::string("AB"));
        QVERIFY(!f->notFoundLabel->isVisible());
        w->findChild<QAction*>("ForwardMatch1")->trigger();  // F3 repeats forward
        QCOMPARE(page->selectedPlainText(), std::string("ab"));
        w->findChild<QAction*>("BackwardMatch1")->trigger();  // Shift+F3 backward
        QCOMPARE(page->selectedPlainText(), std::string("AB"));
        const TextPos before = page->caret();
        // An absent string shows the not-found label, beeps once and leaves the caret where it
        // was.
        f->TextEdit->setText("zz");
        f->SearchBtn->click();
        QVERIFY(f->notFoundLabel->isVisible());
        QCOMPARE(beeps, 1);
        QVERIFY(page->caret() == before);

        // on the "Un-Parsed" page the editor is searched
        w->book()->setCurrentIndex(0);
        // With the Un-Parsed page current, do_text_search selects the match in the editor, again
        // regardless of case.
        QVERIFY(w->do_text_search("r: 61", true));
        QCOMPARE(w->unparsedEditor()->textCursor().selectedText(), QString("R: 61"));

        // the text is kept in the settings when the window closes
        f->CancelBtn->click();
        QCOMPARE(env.storedSettings().get("Search", "TextEdit.Text").value_or(""), std::string("zz"));
    }

    void timeGapSearch() {
        apptest::Env env;
        // The timestamps are 0.400 s and 0.600 s apart: with a 500 ms threshold only the second
        // gap is reported, as 600.
        auto w = windowWith(env, protocolHEXASCII,
                            "10:00:00.000\nQ: 01\n10:00:00.400\nQ: 02\n10:00:01.000\nQ: 03\n");
        w->dialogHook = [](QDialog* d) {
            if (auto* f = qobject_cast<TtimeGapSearchForm*>(d)) f->timeGapEdit->setValue(500);
            d->accept();
            return int(QDialog::Accepted);
        };
        w->findChild<QAction*>("TimeGapSearch1")->trigger();
        QCOMPARE(env.messages.last(), qMakePair(QString("Time Gap Search"), successText));
        const int32_t line = w->parsedPage()->caret().line;
        QCOMPARE(OutputPage::plainText(w->session().parsed.line(line)), std::string("Time gap exceeds threshhold: 600"));
        // The threshold is stored in the settings under Search.
        QCOMPARE(env.storedSettings().get("Search", "timeGapEdit.Value").value_or(""), std::string("500"));
    }

    void hexSearchWindow() {
        apptest::Env env;
        auto w = windowWith(env, protocolHEXASCII, "Q: 01 02 03\nR: 68 04\nQ: 04 05\n");
        // Under HEXASCII the protocol search command only opens the non-modal hex window: it
        // returns false and shows no message.
        QVERIFY(!w->searchController()->protocolSearch());  // shows the window, runs nothing yet
        ThexSearchForm* h = w->searchController()->hexSearchForm();
        QVERIFY(h->isVisible() && !h->isModal());
        QVERIFY(env.messages.isEmpty());
        h->hexEdits[0]->setText("03");
        h->hexEdits[1]->setText("04");  // across the two query groups
        h->SearchBtn->click();
        QCOMPARE(env.messages.last(), qMakePair(QString("Protocol Search"), successText));
        const int32_t line = w->parsedPage()->caret().line;
        // The caret ends on the line holding "01 02 03", where the match starts, and only one line
        // is marked.
        QVERIFY(OutputPage::plainText(w->session().parsed.line(line)).rfind("01 02 03 ", 0) == 0);
        QCOMPARE(int(matchLines(w->session().parsed).size()), 1);
    }

    void openAndSearchCancelledDecodesTheFile() {
        apptest::Env env;
        auto w = env.window();
        w->selectProtocol(protocolMODBUS);
        // Rejecting the search dialog still leaves the file decoded and the mode set to protocol
        // search.
        w->dialogHook = [](QDialog* d) {
            d->reject();
            return int(QDialog::Rejected);
        };
        w->searchController()->openAndSearch(env.writeFile("t.txt", modbusTrace));
        QCOMPARE(w->session().search.searchMode, searchProtocol);
        QVERIFY(w->session().parsed.lineCount() > 0);
        QVERIFY(OutputPage::plainText(w->session().parsed.line(0)).find("Query:  RTU: 1") != std::string::npos);
    }
};

// Returns a new object with no parent, owned by the caller.
QObject* makeSearchTest() { return new SearchTest; }

#include "SearchTest.moc"
