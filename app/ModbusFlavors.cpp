/*
 * A dialog over a shared ModbusDM register map that edits the Modbus encoding, the check code, and
 * the offset sets with their register rows. Choosing a set in the combo runs refresh, which passes
 * the name to the map and rebuilds the grid; each cell carries its map row ID, so an edited cell
 * goes back through cellEdited to UpdateRow. While the code itself fills the combo or grid,
 * filling_ is set so that their change signals do not write back. postIt commits any open cell
 * editor before the grid is rebuilt, and done saves the map to its file before the dialog closes.
 */
#include "app/ModbusFlavors.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

#include "app/RadioGroup.h"
#include "core/StringUtils.h"
#include "protocols/modbus/ModbusDM.h"
#include "protocols/modbus/modbusDefs.h"

namespace pex::app {

namespace {

// Grid column order; columnCount sizes both the table and the cell array in fillGrid.
enum Column { colStart, colEnd, colOffset, colType, colSwap, columnCount };

// Uses the view's explicit length, so the text needs no terminating null.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

const char* const notesText =
    "NOTES:  Standard Modbus Input Registers and Holding Registers are both \"UNSIGN 16-BIT\" register types. "
    "However, many Modbus vendors have added larger register types. This section allows you to configure "
    "Pexiton to decode larger register types.\n\nAll 16-BIT values should be configured as NO SWAP (This is "
    "MSB, or \"Big-Endian\"). Larger types might need swapping options, depending on Modbus device.  Note that "
    "typically Danials devices do not need swapping.  (Trial and error or refer to your device documenation.)";

}  // namespace

// Whole numbers for the register columns, drop-down lists for the type and
// swap texts. Keeps the open editor so that pending edits can be committed.
class OffsetsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Type and swap cells get a drop-down filled from the known texts, and every other cell gets a
    // spin box. The editor is recorded in open_ so that postIt can commit it from outside the
    // view.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        QWidget* editor;
        if (index.column() == colType || index.column() == colSwap) {
            auto* box = new QComboBox(parent);
            if (index.column() == colType)
                for (auto t : registerTypeTexts) box->addItem(qs(t));
            else
                for (auto t : swapModeTexts) box->addItem(qs(t));
            editor = box;
        } else {
            auto* spin = new QSpinBox(parent);
            // The full int range, so any register value from the file can be shown and kept.
            spin->setRange(INT_MIN, INT_MAX);
            editor = spin;
        }
        // Only the most recently created editor is tracked.
        open_ = editor;
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // A text from the file that is not in the list stays as it is until another is picked.
            if (box->findText(text) < 0) box->insertItem(0, text);
            box->setCurrentIndex(box->findText(text));
        } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            // Text that is not a number shows as 0.
            spin->setValue(text.toInt());
        }
    }
    // Writes the value back as text. The grid's itemChanged then reaches cellEdited, unless
    // filling_ is set.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, box->currentText());
        } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            // Parses digits still being typed, so a commit forced by postIt keeps them.
            spin->interpretText();
            model->setData(index, QString::number(spin->value()));
        }
    }
    QWidget* openEditor() const { return open_; }
    void forget() { open_ = nullptr; }

private:
    // A QPointer reads as null once the editor is destroyed. It is mutable because createEditor is
    // const.
    mutable QPointer<QWidget> open_;
};

TModbusFlavorsForm::TModbusFlavorsForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ModbusFlavorsForm");
    setWindowTitle("Modbus Flavors Editor and Selector");
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    EncodingRG = new RadioGroup("Primary Encoding Method", {"Modbus RTU", "Modbus ASCII", "Modbus TCP"}, this);
    EncodingRG->setObjectName("EncodingRG");
    crc_RG = new RadioGroup("Error check (n/a for Modbus TCP)", {"CRC (16-bit)", "LRC (8-bit checksum)"}, this);
    crc_RG->setObjectName("crc_RG");
    top->addWidget(EncodingRG);
    top->addWidget(crc_RG);
    top->addStretch();
    layout->addLayout(top);
    connect(EncodingRG, &RadioGroup::itemClicked, this, &TModbusFlavorsForm::encodingClicked);

    auto* setRow = new QHBoxLayout;
    setRow->addWidget(new QLabel("Offset Set Name:", this));
    OffsetSetCombo = new QComboBox(this);
    OffsetSetCombo->setObjectName("OffsetSetCombo");
    OffsetSetCombo->setMinimumWidth(200);
    setRow->addWidget(OffsetSetCombo, 1);
    addSetBtn = new QPushButton("Create New Offset Set", this);
    addSetBtn->setObjectName("addSetBtn");
    deleteSetBtn = new QPushButton("Delete Entire Offset Set", this);
    deleteSetBtn->setObjectName("deleteSetBtn");
    setRow->addWidget(addSetBtn);
    setRow->addWidget(deleteSetBtn);
    layout->addLayout(setRow);
    // User picks refresh the grid; combo changes made while filling_ is set do not.
    connect(OffsetSetCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) refresh();
    });
    connect(addSetBtn, &QPushButton::clicked, this, &TModbusFlavorsForm::createNewOffsetSet);
    connect(deleteSetBtn, &QPushButton::clicked, this, &TModbusFlavorsForm::deleteEntireOffsetSet);

    NewOffsetSetPanel = new QWidget(this);
    NewOffsetSetPanel->setObjectName("NewOffsetSetPanel");
    auto* panel = new QHBoxLayout(NewOffsetSetPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(new QLabel("New Offset Set Name", NewOffsetSetPanel));
    newOffsetSetNameEdit = new QLineEdit(NewOffsetSetPanel);
    newOffsetSetNameEdit->setObjectName("newOffsetSetNameEdit");
    newOffsetSetNameEdit->setMaxLength(32);  // width of the set name field
    panel->addWidget(newOffsetSetNameEdit, 1);
    OkNewOffsetBtn = new QPushButton("OK", NewOffsetSetPanel);
    OkNewOffsetBtn->setObjectName("OkNewOffsetBtn");
    OkNewOffsetBtn->setDefault(true);  // Return in the name edit; only while the panel shows
    cancelNewOffsetBtn = new QPushButton("Cancel", NewOffsetSetPanel);
    cancelNewOffsetBtn->setObjectName("cancelNewOffsetBtn");
    panel->addWidget(OkNewOffsetBtn);
    panel->addWidget(cancelNewOffsetBtn);
    NewOffsetSetPanel->setVisible(false);
    layout->addWidget(NewOffsetSetPanel);
    connect(OkNewOffsetBtn, &QPushButton::clicked, this, &TModbusFlavorsForm::confirmNewOffsetSet);
    connect(cancelNewOffsetBtn, &QPushButton::clicked, this, &TModbusFlavorsForm::cancelNewOffsetSet);

    auto* rowButtons = new QHBoxLayout;
    AddRowBtn = new QPushButton("Add Row", this);
    AddRowBtn->setObjectName("AddRowBtn");
    deleteRowBtn = new QPushButton("Delete Row", this);
    deleteRowBtn->setObjectName("deleteRowBtn");
    rowButtons->addWidget(AddRowBtn);
    rowButtons->addWidget(deleteRowBtn);
    rowButtons->addStretch();
    layout->addLayout(rowButtons);
    connect(AddRowBtn, &QPushButton::clicked, this, &TModbusFlavorsForm::addRow);
    connect(deleteRowBtn, &QPushButton::clicked, this, &TModbusFlavorsForm::deleteRow);
    // Only the panel's OK answers Return.
    for (QPushButton* b : {addSetBtn, deleteSetBtn, cancelNewOffsetBtn, AddRowBtn, deleteRowBtn}) b->setAutoDefault(false);

    OffsetsGrid = new QTableWidget(0, columnCount, this);
    OffsetsGrid->setObjectName("OffsetsGrid");
    OffsetsGrid->setHorizontalHeaderLabels({"StartRegister", "EndRegister", "Offset", "RegisterType", "SwapMode"});
    QHeaderView* header = OffsetsGrid->horizontalHeader();
    for (int c : {colStart, colEnd, colOffset}) header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    for (int c : {colType, colSwap}) header->setSectionResizeMode(c, QHeaderView::Stretch);
    delegate_ = new OffsetsDelegate(OffsetsGrid);
    OffsetsGrid->setItemDelegate(delegate_);
    OffsetsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed means typing on a selected cell starts editing it.
    OffsetsGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    OffsetsGrid->setMinimumHeight(180);
    layout->addWidget(OffsetsGrid, 1);
    // Each setItem in fillGrid also emits itemChanged, and filling_ keeps those from being written
    // back to the map.
    connect(OffsetsGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_) cellEdited(item->row());
    });

    NotesLabel = new QLabel(notesText, this);
    NotesLabel->setObjectName("NotesLabel");
    NotesLabel->setWordWrap(true);
    layout->addWidget(NotesLabel);

    resize(760, 560);
    // The dialog is not visible yet, so this sets only the radio groups and the remembered set
    // name; the lists are filled when the dialog is shown.
    loadFrom(ModbusOptions{});
}

TModbusFlavorsForm::~TModbusFlavorsForm() = default;

// Only replaces the map; the form's lists are rebuilt on the next fillSetNames, such as the one
// done on show.
void TModbusFlavorsForm::setMap(std::shared_ptr<ModbusDM> map) { map_ = std::move(map); }

// The check code is disabled for Modbus TCP. The set name is remembered and applied to the combo
// now only if the dialog is showing, otherwise by showEvent.
void TModbusFlavorsForm::loadFrom(const ModbusOptions& m) {
    EncodingRG->setItemIndex(m.encoding);
    crc_RG->setItemIndex(m.checkLRC ? 1 : 0);
    crc_RG->setEnabled(m.encoding != ModbusTCP);
    selectedOffset_ = m.offsetSet;
    if (isVisible()) fillSetNames();
}

// offsetSet comes from selectedOffset_, which refresh keeps equal to the combo's text.
ModbusOptions TModbusFlavorsForm::settings() const {
    ModbusOptions m;
    m.encoding = GetModbusEncoding();
    m.checkLRC = crc_RG->itemIndex() == 1;
    m.offsetSet = selectedOffset_;
    return m;
}

// Index 1 is ASCII and 2 is TCP; 0 and any other index, such as -1 with nothing checked, give RTU.
ModbusEncodingType TModbusFlavorsForm::GetModbusEncoding() const {
    switch (EncodingRG->itemIndex()) {
        case 1: return ModbusASCII;
        case 2: return ModbusTCP;
        default: return ModbusRTU;
    }
}

std::string TModbusFlavorsForm::GetFlavorDesc() const { return pex::GetFlavorDesc(settings()); }

// Empty text and the map's placeholder name both count as no set, which disables the grid and the
// row buttons.
bool TModbusFlavorsForm::realSetChosen() const {
    return !selectedOffset_.empty() && selectedOffset_ != ModbusDM::noneSetName;
}

// No is the default answer.
bool TModbusFlavorsForm::askYesNo(const QString& title, const QString& text) {
    if (questionHook) return questionHook(title, text);
    return QMessageBox::warning(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

// open_ is cleared before the signals are sent. commitData runs setModelData and, through
// itemChanged, cellEdited, so callers must call this before setting filling_ or clearing the grid,
// or the edit is lost.
void TModbusFlavorsForm::postIt() {
    if (QWidget* editor = delegate_->openEditor()) {
        delegate_->forget();
        emit delegate_->commitData(editor);
        emit delegate_->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Without a map, the combo holds only the placeholder name.
void TModbusFlavorsForm::fillSetNames() {
    postIt();
    filling_ = true;
    OffsetSetCombo->clear();
    if (map_)
        for (const auto& name : map_->GetOffsetSetNames()) OffsetSetCombo->addItem(qs(name));
    else
        OffsetSetCombo->addItem(qs(ModbusDM::noneSetName));
    // A remembered name missing from the list gives findText −1, which is raised to 0, so the
    // first entry is chosen.
    OffsetSetCombo->setCurrentIndex(std::max(0, OffsetSetCombo->findText(qs(selectedOffset_))));
    filling_ = false;
    refresh();
}

// Reads the selection from the combo, enables the grid and the row and set-delete buttons only for
// a real set, passes the name to the map, and refills the grid.
void TModbusFlavorsForm::refresh() {
    selectedOffset_ = OffsetSetCombo->currentText().toStdString();
    const bool real = realSetChosen();
    for (QWidget* w : {static_cast<QWidget*>(OffsetsGrid), static_cast<QWidget*>(AddRowBtn),
                       static_cast<QWidget*>(deleteRowBtn), static_cast<QWidget*>(deleteSetBtn)})
        w->setEnabled(real);
    if (map_) map_->SetSelectedOffset(selectedOffset_);
    fillGrid();
}

// Rebuilds the grid from scratch; with no map or no real set chosen, it is left empty.
void TModbusFlavorsForm::fillGrid() {
    postIt();
    filling_ = true;
    OffsetsGrid->setRowCount(0);
    if (map_ && realSetChosen()) {
        const auto rows = map_->selectedRows();
        OffsetsGrid->setRowCount(static_cast<int>(rows.size()));
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const OffsetRow& row = rows[static_cast<size_t>(r)];
            const QString cells[columnCount] = {QString::number(row.StartRegister), QString::number(row.EndRegister),
                                                QString::number(row.Offset), qs(row.RegisterType), qs(row.SwapMode)};
            for (int c = 0; c < columnCount; ++c) {
                auto* item = new QTableWidgetItem(cells[c]);
                // Every cell stores the map row's ID, but cellEdited reads it from the
                // start-register cell.
                item->setData(Qt::UserRole, row.ID);
                OffsetsGrid->setItem(r, c, item);
            }
        }
    }
    filling_ = false;
}

// An edited cell goes back to its row of the map.
void TModbusFlavorsForm::cellEdited(int r) {
    if (!map_) return;
    const QTableWidgetItem* first = OffsetsGrid->item(r, colStart);
    if (!first) return;
    const int32_t id = first->data(Qt::UserRole).toInt();
    const auto& rows = map_->rows();
    const auto it = std::find_if(rows.begin(), rows.end(), [id](const OffsetRow& x) { return x.ID == id; });
    if (it == rows.end()) return;
    auto text = [&](int c) {
        const QTableWidgetItem* item = OffsetsGrid->item(r, c);
        return item ? item->text() : QString();
    };
    OffsetRow row = *it;
    row.StartRegister = text(colStart).toInt();
    row.EndRegister = text(colEnd).toInt();
    row.Offset = text(colOffset).toInt();
    row.RegisterType = text(colType).toStdString();
    row.SwapMode = text(colSwap).toStdString();
    map_->UpdateRow(row);
}

// TCP (index 2) disables the check code. RTU selects CRC and ASCII selects LRC, while TCP leaves
// the last choice in place.
void TModbusFlavorsForm::encodingClicked(int index) {
    crc_RG->setEnabled(index != 2);
    if (index == 0) crc_RG->setItemIndex(0);
    if (index == 1) crc_RG->setItemIndex(1);
}

// Only shows the name panel; the set is created by confirmNewOffsetSet.
void TModbusFlavorsForm::createNewOffsetSet() {
    newOffsetSetNameEdit->clear();
    NewOffsetSetPanel->setVisible(true);
    newOffsetSetNameEdit->setFocus();
}

// An empty trimmed name or no map leaves the panel open and does nothing. The name is selected
// while filling_ is set, so refresh runs only once, after CreateOffsetSet, and then both the map
// and the grid see the new set. A name already in the combo is selected and still passed to
// CreateOffsetSet.
void TModbusFlavorsForm::confirmNewOffsetSet() {
    postIt();
    const QString name = qs(trim(newOffsetSetNameEdit->text().toStdString()));
    if (name.isEmpty() || !map_) return;
    filling_ = true;
    if (OffsetSetCombo->findText(name) < 0) OffsetSetCombo->addItem(name);
    OffsetSetCombo->setCurrentIndex(OffsetSetCombo->findText(name));
    filling_ = false;
    map_->CreateOffsetSet(name.toStdString());
    refresh();
    NewOffsetSetPanel->setVisible(false);
    OffsetsGrid->setFocus();
}

void TModbusFlavorsForm::cancelNewOffsetSet() { NewOffsetSetPanel->setVisible(false); }

// After AppendRow, the grid is rebuilt and the cursor goes to its last row.
void TModbusFlavorsForm::addRow() {
    if (!map_ || !realSetChosen()) return;
    postIt();
    map_->AppendRow(selectedOffset_);
    fillGrid();
    OffsetsGrid->setFocus();
    OffsetsGrid->setCurrentCell(OffsetsGrid->rowCount() - 1, colStart);
}

// Deletes the current row by its ID. After a rebuild, the cursor stays at the same index, clamped
// to the new last row: removing index 4 of 5 rows leaves it on index 3.
void TModbusFlavorsForm::deleteRow() {
    postIt();
    const int r = OffsetsGrid->currentRow();
    const QTableWidgetItem* item = r >= 0 ? OffsetsGrid->item(r, colStart) : nullptr;
    if (map_ && OffsetsGrid->isEnabled() && item && map_->DeleteRow(item->data(Qt::UserRole).toInt())) {
        fillGrid();
        if (OffsetsGrid->rowCount() > 0) OffsetsGrid->setCurrentCell(std::min(r, OffsetsGrid->rowCount() - 1), colStart);
        return;
    }
    // When nothing was deleted (no map, a disabled grid, no current cell, or DeleteRow returning
    // false), the set list and the grid are rebuilt from the map.
    fillSetNames();
}

void TModbusFlavorsForm::deleteEntireOffsetSet() {
    if (!map_ || !realSetChosen()) return;
    if (!askYesNo("WARNING", "WARNING:  This will delete this entire offset set.  Are you sure?")) return;
    postIt();
    map_->DeleteEntireOffsetSet();
    // Resetting to the placeholder makes fillSetNames select it if it is listed, or else the first
    // entry.
    selectedOffset_ = std::string(ModbusDM::noneSetName);
    fillSetNames();
}

// Each showing hides the new-set panel and reloads the lists from the map.
void TModbusFlavorsForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    NewOffsetSetPanel->setVisible(false);
    fillSetNames();
}

// Focus moves off the grid and postIt commits a pending cell edit before the save. The map is
// saved on every close, OK or Cancel, whenever it has a file path, and the dialog closes even if
// the save fails.
void TModbusFlavorsForm::done(int r) {
    EncodingRG->setFocus();
    postIt();
    if (map_ && !map_->filePath().empty()) {
        // The data folder may not exist yet on a first run.
        QDir().mkpath(QFileInfo(QString::fromStdString(map_->filePath())).absolutePath());
        const SaveResult saved = map_->SaveDB();
        if (!saved) {
            const QString text = QString::fromStdString("Unable to write file " + map_->filePath() + ": " + saved.reason);
            if (messageHook) messageHook("File write error", text);
            else QMessageBox::warning(this, "File write error", text);
        }
    }
    QDialog::done(r);
}

}  // namespace pex::app
