// The "Modbus Flavors Editor and Selector": the Modbus encoding, the check
// code, the offset set in use, and the rows of the register map. A view over
// ModbusDM: every set and row operation is the map's.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "core/options.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace pex {
class ModbusDM;
}

namespace pex::app {

class RadioGroup;
class OffsetsDelegate;

class TModbusFlavorsForm : public QDialog {
    Q_OBJECT
public:
    explicit TModbusFlavorsForm(QWidget* parent);
    ~TModbusFlavorsForm() override;

    // The register map edited (loaded when Modbus is first chosen).
    void setMap(std::shared_ptr<ModbusDM> map);
    // Encoding, check code and selected set from the settings.
    void loadFrom(const ModbusOptions& m);
    // What the controls hold: the options the decoder reads.
    ModbusOptions settings() const;

    ModbusEncodingType GetModbusEncoding() const;
    std::string GetFlavorDesc() const;

    // Yes/No question boxes go through this when set.
    std::function<bool(const QString& title, const QString& text)> questionHook;
    // Message boxes (a failed save of the register map); tests record them.
    std::function<void(const QString& title, const QString& text)> messageHook;

    // The buttons' operations.
    void fillSetNames();
    void refresh();
    void encodingClicked(int index);
    void createNewOffsetSet();
    void confirmNewOffsetSet();
    void cancelNewOffsetSet();
    void addRow();
    void deleteRow();
    void deleteEntireOffsetSet();
    // Commits a cell being edited.
    void postIt();

    RadioGroup* EncodingRG;
    RadioGroup* crc_RG;
    QComboBox* OffsetSetCombo;
    QPushButton* addSetBtn;
    QPushButton* deleteSetBtn;
    QWidget* NewOffsetSetPanel;
    QLineEdit* newOffsetSetNameEdit;
    QPushButton* OkNewOffsetBtn;
    QPushButton* cancelNewOffsetBtn;
    QPushButton* AddRowBtn;
    QPushButton* deleteRowBtn;
    QTableWidget* OffsetsGrid;
    QLabel* NotesLabel;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void fillGrid();
    void cellEdited(int row);
    bool realSetChosen() const;
    bool askYesNo(const QString& title, const QString& text);

    std::shared_ptr<ModbusDM> map_;
    OffsetsDelegate* delegate_ = nullptr;
    std::string selectedOffset_;  // the set box text, kept while the box is empty
    bool filling_ = false;
};

}  // namespace pex::app
