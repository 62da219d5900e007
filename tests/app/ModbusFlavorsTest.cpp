// The Modbus flavors editor: its texts, and its set and row operations saved
// to the register map file, with the settings and caption they leave behind.
#include "apptest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include "app/ModbusFlavors.h"
#include "app/RadioGroup.h"
#include "protocols/modbus/ModbusDM.h"

using namespace pex;
using namespace pex::app;

namespace {

// Lists the items in index order, so comparisons also check their order.
QStringList comboItems(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

QStringList gridRow(const QTableWidget* grid, int row) {
    QStringList cells;
    // A cell without an item shows as "?", so a comparison reports it instead of crashing.
    for (int c = 0; c < grid->columnCount(); ++c) cells << (grid->item(row, c) ? grid->item(row, c)->text() : "?");
    return cells;
}

// Opens the cell's editor, as a double click would; the edit stays pending.
template <typename Editor>
Editor* openEditor(QTableWidget* grid, int row, int column) {
    grid->setCurrentCell(row, column);
    // edit() opens the column's delegate editor. Its value is not written to the cell until
    // something commits it.
    grid->edit(grid->model()->index(row, column));
    for (Editor* e : grid->findChildren<Editor*>())
        if (e->isVisible()) return e;  // closed editors linger hidden until deleted
    // nullptr is returned when no visible editor of that type exists, for example when the column
    // uses another editor type.
    return nullptr;
}

QString readFile(const QString& path) {
    QFile f(path);
    // "(missing)" keeps a failed comparison readable when the file was never written.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("(missing)");
}

// The first run's edits, ending with an offset still being edited.
void firstRunEdits(TModbusFlavorsForm* f, apptest::Env& env) {
    // A first run has only the "-- NONE --" entry, and the grid and row and set controls stay
    // disabled until a set exists.
    QCOMPARE(comboItems(f->OffsetSetCombo), QStringList{"-- NONE --"});
    for (QWidget* c : std::initializer_list<QWidget*>{f->OffsetsGrid, f->AddRowBtn, f->deleteRowBtn,
                                                      f->deleteSetBtn})
        QVERIFY(!c->isEnabled());

    // a blank name does nothing; a name is trimmed and gets a first row
    f->addSetBtn->click();
    QVERIFY(f->NewOffsetSetPanel->isVisible());
    f->newOffsetSetNameEdit->setText("   ");
    f->OkNewOffsetBtn->click();
    // After a blank name the panel stays open and no set is added.
    QVERIFY(f->NewOffsetSetPanel->isVisible());
    QCOMPARE(f->OffsetSetCombo->count(), 1);
    f->newOffsetSetNameEdit->setText("  Plant 1 ");
    f->OkNewOffsetBtn->click();
    QVERIFY(!f->NewOffsetSetPanel->isVisible());
    QCOMPARE(f->OffsetSetCombo->currentText(), QString("Plant 1"));
    QVERIFY(f->OffsetsGrid->isEnabled() && f->AddRowBtn->isEnabled());
    QCOMPARE(f->OffsetsGrid->rowCount(), 1);
    // A new set starts with one default row: zeros, UNSIGN 16-BIT, NO SWAP.
    QCOMPARE(gridRow(f->OffsetsGrid, 0), (QStringList{"0", "0", "0", "UNSIGN 16-BIT", "NO SWAP"}));

    // committed cell edits, and a type picked in the drop-down that Add Row commits
    f->OffsetsGrid->item(0, 0)->setText("100");
    f->OffsetsGrid->item(0, 1)->setText("101");
    f->OffsetsGrid->item(0, 2)->setText("40001");
    f->OffsetsGrid->item(0, 4)->setText("SWAP WORD");
    QComboBox* types = openEditor<QComboBox>(f->OffsetsGrid, 0, 3);
    QVERIFY(types);
    types->setCurrentText("FLOAT");
    // Row 0 reads FLOAT afterwards, so Add Row commits the open editor before appending.
    f->AddRowBtn->click();
    QCOMPARE(f->OffsetsGrid->rowCount(), 2);
    QCOMPARE(gridRow(f->OffsetsGrid, 0), (QStringList{"100", "101", "40001", "FLOAT", "SWAP WORD"}));
    QCOMPARE(gridRow(f->OffsetsGrid, 1), (QStringList{"0", "0", "0", "UNSIGN 16-BIT", "NO SWAP"}));
    f->OffsetsGrid->item(1, 0)->setText("200");
    f->OffsetsGrid->item(1, 1)->setText("201");
    f->OffsetsGrid->item(1, 3)->setText("SIGN 32-BIT");

    // a third row, deleted again
    f->AddRowBtn->click();
    QCOMPARE(f->OffsetsGrid->rowCount(), 3);
    // Delete Row removes the current row, so the caret is put on the new third row first.
    f->OffsetsGrid->setCurrentCell(2, 0);
    f->deleteRowBtn->click();
    QCOMPARE(f->OffsetsGrid->rowCount(), 2);

    // set B: kept on No, gone on Yes
    f->addSetBtn->click();
    f->newOffsetSetNameEdit->setText("B");
    f->OkNewOffsetBtn->click();
    QCOMPARE(comboItems(f->OffsetSetCombo), (QStringList{"-- NONE --", "Plant 1", "B"}));
    QCOMPARE(f->OffsetsGrid->rowCount(), 1);
    // env.answer is the reply given to the next question box. No keeps set B, Yes deletes it, and
    // both questions are recorded.
    env.answer = false;
    f->deleteSetBtn->click();
    QCOMPARE(f->OffsetSetCombo->currentText(), QString("B"));
    env.answer = true;
    f->deleteSetBtn->click();
    QCOMPARE(env.questions.size(), 2);
    QCOMPARE(env.questions[1], (QPair<QString, QString>{
                                   "WARNING",
                                   "WARNING:  This will delete this entire offset set.  Are you sure?"}));
    QCOMPARE(comboItems(f->OffsetSetCombo), (QStringList{"-- NONE --", "Plant 1"}));
    QCOMPARE(f->OffsetSetCombo->currentText(), QString("-- NONE --"));
    // After a deletion the selection falls back to "-- NONE --", which disables the grid again.
    QVERIFY(!f->OffsetsGrid->isEnabled());

    // back to Plant 1, LRC, and an offset still being edited when the window closes
    f->OffsetSetCombo->setCurrentText("Plant 1");
    QCOMPARE(f->OffsetsGrid->rowCount(), 2);
    // Item 1 of the check group is LRC (8-bit checksum).
    f->crc_RG->item(1)->click();
    QSpinBox* offset = openEditor<QSpinBox>(f->OffsetsGrid, 1, 2);
    QVERIFY(offset);
    // The spin box is left open. The next start shows 40001 in row 1, so closing the window
    // commits the pending edit.
    offset->setValue(40001);
}

void nextStartShows(TModbusFlavorsForm* f) {
    QCOMPARE(comboItems(f->OffsetSetCombo), (QStringList{"-- NONE --", "Plant 1"}));
    QCOMPARE(f->OffsetSetCombo->currentText(), QString("Plant 1"));
    QCOMPARE(f->EncodingRG->itemIndex(), 0);
    QCOMPARE(f->crc_RG->itemIndex(), 1);
    QCOMPARE(f->OffsetsGrid->rowCount(), 2);
    // The offset 40001 here is the value left in the open spin box. The swap column was never
    // changed, so it stays at NO SWAP.
    QCOMPARE(gridRow(f->OffsetsGrid, 1), (QStringList{"200", "201", "40001", "SIGN 32-BIT", "NO SWAP"}));
    // Switching back to CRC is what changes the caption checked after this dialog closes.
    f->crc_RG->item(0)->click();  // the trace below carries CRCs
}

}  // namespace

// Qt Test cases for the Modbus flavors form: its fixed texts, its editors and encoding rules on a
// standalone form, and a two-start run through the main window that checks the CSV file, the
// stored settings, the caption and the decoded output.
class ModbusFlavorsTest : public QObject {
    Q_OBJECT
private slots:
    void controlTexts() {
        // Built with no parent and no main window, so the fixed texts can be checked on their own.
        TModbusFlavorsForm f(nullptr);
        QCOMPARE(f.windowTitle(), QString("Modbus Flavors Editor and Selector"));
        QCOMPARE(f.EncodingRG->title(), QString("Primary Encoding Method"));
        QCOMPARE(f.crc_RG->title(), QString("Error check (n/a for Modbus TCP)"));
        QStringList items;
        for (int i = 0; i < 3; ++i) items << f.EncodingRG->item(i)->text();
        for (int i = 0; i < 2; ++i) items << f.crc_RG->item(i)->text();
        QCOMPARE(items, (QStringList{"Modbus RTU", "Modbus ASCII", "Modbus TCP", "CRC (16-bit)",
                                     "LRC (8-bit checksum)"}));
        QStringList buttons;
        for (auto* b : {f.addSetBtn, f.deleteSetBtn, f.OkNewOffsetBtn, f.cancelNewOffsetBtn, f.AddRowBtn,
                        f.deleteRowBtn})
            buttons << b->text();
        QCOMPARE(buttons, (QStringList{"Create New Offset Set", "Delete Entire Offset Set", "OK", "Cancel", "Add Row",
                                       "Delete Row"}));
        QVERIFY(f.OkNewOffsetBtn->isDefault());
        QStringList labels;
        for (auto* l : f.findChildren<QLabel*>()) labels << l->text();
        QVERIFY(labels.contains("Offset Set Name:"));
        QVERIFY(labels.contains("New Offset Set Name"));
        QStringList headers;
        for (int c = 0; c < f.OffsetsGrid->columnCount(); ++c) headers << f.OffsetsGrid->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, (QStringList{"StartRegister", "EndRegister", "Offset", "RegisterType", "SwapMode"}));
        QCOMPARE(f.NotesLabel->text(),
                 QString("NOTES:  Standard Modbus Input Registers and Holding Registers are both \"UNSIGN 16-BIT\" "
                         "register types. However, many Modbus vendors have added larger register types. This "
                         "section allows you to configure Pexiton to decode larger register types.\n\nAll 16-BIT "
                         "values should be configured as NO SWAP (This is MSB, or \"Big-Endian\"). Larger types might "
                         "need swapping options, depending on Modbus device.  Note that typically Danials devices do "
                         "not need swapping.  (Trial and error or refer to your device documenation.)"));

        // The drop-down lists of the type and swap columns, on a row of a set.
        auto map = std::make_shared<ModbusDM>();
        // The temporary folder starts empty, so the table loaded from it has no sets until "S"
        // gets a row below.
        QTemporaryDir dir;
        map->LoadOffsetTable(dir.path().toStdString() + "/");
        f.setMap(map);
        ModbusOptions m;
        m.offsetSet = "S";
        map->SetSelectedOffset("S");
        map->AppendRow("S");
        f.loadFrom(m);
        // The form must be shown, because openEditor only returns visible editors.
        f.show();
        QCOMPARE(f.OffsetSetCombo->currentText(), QString("S"));
        const QComboBox* types = openEditor<QComboBox>(f.OffsetsGrid, 0, 3);
        QVERIFY(types);
        QCOMPARE(comboItems(types),
                 (QStringList{"COIL/DISCRETE", "SIGN 16-BIT", "UNSIGN 16-BIT", "INDIVIDUAL BITS", "SIGN 32-BIT",
                              "UNSIGN 32-BIT", "SIGN 64-BIT", "UNSIGN 64-BIT", "FLOAT", "DOUBLE", "DANIEL TIMESTAMP",
                              "DANIEL EVENT", "ENRON HISTORY", "ENRON ALARM EVENT", "ENRON OPERATOR EVENT"}));
        // A new row's type defaults to UNSIGN 16-BIT.
        QCOMPARE(types->currentText(), QString("UNSIGN 16-BIT"));
        f.postIt();
        const QComboBox* swaps = openEditor<QComboBox>(f.OffsetsGrid, 0, 4);
        QVERIFY(swaps);
        QCOMPARE(comboItems(swaps), (QStringList{"NO SWAP", "LSB", "SWAP BYTE", "SWAP WORD", "SWAP WORD, BYTE",
                                                 "SWAP DWORD", "SWAP DWORD, WORD", "SWAP DWORD, BYTE",
                                                 "SWAP DWORD, WORD, BYTE"}));
        f.postIt();

        // Encoding clicks drive the check code.
        f.EncodingRG->item(1)->click();
        QVERIFY(f.crc_RG->isEnabled());
        QCOMPARE(f.crc_RG->itemIndex(), 1);
        QCOMPARE(f.GetFlavorDesc(), std::string("ASCII [S]"));
        f.EncodingRG->item(2)->click();
        // TCP disables the check group, which its title marks as n/a.
        QVERIFY(!f.crc_RG->isEnabled());
        QCOMPARE(f.GetModbusEncoding(), ModbusTCP);
        f.EncodingRG->item(0)->click();
        QVERIFY(f.crc_RG->isEnabled());
        // Returning to RTU selects CRC again, so each encoding choice resets the check code.
        QCOMPARE(f.crc_RG->itemIndex(), 0);
        QCOMPARE(f.GetFlavorDesc(), std::string("RTU/CRC16 [S]"));
    }

    // From the menu of a first run (no data folder yet): a set with rows built,
    // another set created and deleted, a row deleted, the check code changed;
    // then the file, the settings and the caption, and the next start reading
    // them back into the editor and the decoder.
    void setAndRowOperationsSavedAndReadBack() {
        apptest::Env env;
        // The CSV lives under a data folder that a first run does not have yet.
        const QString csv = env.path("data/ModbusOffsetTable.csv");
        {
            // The first window lives only in this block, so its file and settings are written
            // before the second start.
            auto w = env.window();
            w->startUp({});
            w->findChild<QAction*>("protoMODBUS")->trigger();
            bool ran = false;
            // The hook receives each dialog. It returns 0 for any other dialog and 1 after running
            // the edits on the flavors form.
            w->dialogHook = [&](QDialog* d) {
                auto* f = qobject_cast<TModbusFlavorsForm*>(d);
                if (!f) return 0;
                ran = true;
                // The dialog is shown first, because the panel visibility checks and openEditor
                // need visible widgets.
                d->show();
                firstRunEdits(f, env);
                d->close();
                return 1;
            };
            w->findChild<QAction*>("menuModbusFlavors")->trigger();
            QVERIFY(ran);
            // The caption now carries the LRC check and the chosen set.
            QCOMPARE(w->windowTitle(), QString("Pexiton (MODBUS RTU/LRC8 [Plant 1]) - "));
            // IDs 3 (set B) and 4 (the deleted row) are gone
            QCOMPARE(readFile(csv), QString("1,\"Plant 1\",100,101,40001,\"FLOAT\",\"SWAP WORD\"\r\n"
                                            "2,\"Plant 1\",200,201,40001,\"SIGN 32-BIT\",\"NO SWAP\"\r\n"));
            // Settings are stored under keys named after the controls and their properties.
            const IniFile ini = env.storedSettings();
            QCOMPARE(ini.get("Modbus", "crc_RG.ItemIndex").value_or("-"), std::string("1"));
            QCOMPARE(ini.get("Modbus", "EncodingRG.ItemIndex").value_or("-"), std::string("0"));
            QCOMPARE(ini.get("Modbus", "OffsetSetCombo.Text").value_or("-"), std::string("Plant 1"));
        }

        // Next start: Modbus is chosen again, the editor shows what was saved.
        auto w = env.window();
        w->startUp({});
        // The protocol chosen in the first run is restored from the settings.
        QCOMPARE(w->session().selectedProtocol, protocolMODBUS);
        QCOMPARE(w->windowTitle(), QString("Pexiton (MODBUS RTU/LRC8 [Plant 1]) - "));
        bool ran = false;
        w->dialogHook = [&](QDialog* d) {
            auto* f = qobject_cast<TModbusFlavorsForm*>(d);
            if (!f) return 0;
            ran = true;
            d->show();
            nextStartShows(f);
            d->close();
            return 1;
        };
        w->findChild<QAction*>("menuModbusFlavors")->trigger();
        QVERIFY(ran);
        QCOMPARE(w->windowTitle(), QString("Pexiton (MODBUS RTU/CRC16 [Plant 1]) - "));

        // The decoder reads the saved rows: registers 100-101 are one float with swapped words.
        w->processCommandLine({"/M", QString("Q: 01 03 00 64 00 02 85 D4") + QChar(0x11) +
                                         "R: 01 03 04 00 00 41 AC CA 1E"});
        QStringList text;
        for (int32_t i = 0; i < w->session().parsed.lineCount(); ++i)
            text << QString::fromStdString(OutputPage::plainText(w->session().parsed.line(i)));
        QVERIFY2(text.join('\n').contains("Start: 40101 Count: 2"), qPrintable(text.join('\n')));
        QVERIFY2(text.join('\n').contains("40101: 21.50"), qPrintable(text.join('\n')));
    }
};

QObject* makeModbusFlavorsTest() { return new ModbusFlavorsTest; }

#include "ModbusFlavorsTest.moc"
