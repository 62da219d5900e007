/*
 * A non-modal dialog that collects a search pattern as up to eight hexadecimal bytes or up to 50
 * Latin-1 characters. The radio group switches the visible input through showType, and Clear
 * empties both inputs. The Search button emits searchRequested, and the receiver reads the pattern
 * with input(). input() returns a CriteriaInput keyed "hex" or "ascii", depending on the selected
 * type.
 */
#include "app/hexSearch.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "app/DialogButtons.h"
#include "app/RadioGroup.h"

namespace pex::app {

ThexSearchForm::ThexSearchForm(QWidget* parent) : QDialog(parent) {
    setObjectName("hexSearchForm");
    setWindowTitle("Search");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    searchType = new RadioGroup("", {"HEX Search", "ASCII Search"}, this);
    searchType->setObjectName("searchType");
    layout->addWidget(searchType);

    hexRow_ = new QWidget(this);
    auto* hexLayout = new QHBoxLayout(hexRow_);
    hexLayout->setContentsMargins(0, 0, 0, 0);
    // A single validator is shared by all eight edits; it accepts zero to two hexadecimal digits.
    auto* hexPair = new QRegularExpressionValidator(QRegularExpression("[0-9A-Fa-f]{0,2}"), this);
    for (size_t i = 0; i < hexEdits.size(); ++i) {
        auto* e = new QLineEdit(hexRow_);
        e->setObjectName(QString("hexEdit%1").arg(i + 1));
        e->setMaxLength(2);
        e->setValidator(hexPair);
        // Three W's plus padding leave room for two characters in any font.
        e->setFixedWidth(e->fontMetrics().horizontalAdvance("WWW") + 8);
        hexLayout->addWidget(e);
        hexEdits[i] = e;
    }
    hexLayout->addStretch();
    layout->addWidget(hexRow_);

    asciiEdit = new QLineEdit(this);
    asciiEdit->setObjectName("asciiEdit");
    asciiEdit->setMaxLength(50);
    // one byte a character: Latin-1 only
    asciiEdit->setValidator(new QRegularExpressionValidator(QRegularExpression("[\\x{0}-\\x{ff}]*"), this));
    layout->addWidget(asciiEdit);

    clearBtn = new QPushButton("Clear", this);
    clearBtn->setObjectName("clearBtn");
    layout->addWidget(clearBtn, 0, Qt::AlignLeft);
    const DialogButtons buttons = addDialogButtons(this, layout, "Search", "SearchBtn");
    SearchBtn = buttons.ok;
    CancelBtn = buttons.cancel;

    connect(searchType, &RadioGroup::itemClicked, this, &ThexSearchForm::showType);
    connect(clearBtn, &QPushButton::clicked, this, [this] {
        for (auto* e : hexEdits) e->clear();
        asciiEdit->clear();
    });
    connect(SearchBtn, &QPushButton::clicked, this, &ThexSearchForm::searchRequested);
    // Starts in HEX mode with the ASCII edit hidden.
    showType(0);
}

void ThexSearchForm::showType(int item) {
    // Setting the radio here too keeps the radio and the visible input in step when showType is
    // called from code.
    searchType->setItemIndex(item);
    hexRow_->setVisible(item == 0);
    asciiEdit->setVisible(item == 1);
}

CriteriaInput ThexSearchForm::input() const {
    // In ASCII mode the hexadecimal edits are ignored entirely.
    if (searchType->itemIndex() == 1) return {{"ascii", {asciiEdit->text().toStdString()}}};
    std::string hex;
    for (const auto* e : hexEdits) {
        // Stops at the first empty edit, so "AB", "", "CD" gives just "AB". A single digit such as
        // "A" passes through as typed.
        if (e->text().isEmpty()) break;
        // Bytes are joined by single spaces, for example "01 0A FF"; with no bytes the value is an
        // empty string.
        hex += (hex.empty() ? "" : " ") + e->text().toStdString();
    }
    return {{"hex", {hex}}};
}

}  // namespace pex::app
