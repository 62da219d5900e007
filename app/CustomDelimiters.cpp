/*
 * Edits a DelimiterSettings in place. The constructor loads the switch and the six edits from the
 * target. Every closing, by OK or by the window, copies the edits back trimmed and calls the save
 * callback. There is no cancel button, so closing always commits the edits.
 */
#include "app/CustomDelimiters.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/StringUtils.h"

namespace pex::app {

TCustomDelimitersForm::TCustomDelimitersForm(QWidget* parent, DelimiterSettings& target, std::function<void()> save)
    : QDialog(parent), target_(target), save_(std::move(save)) {
    setObjectName("CustomDelimitersForm");
    setWindowTitle("Custom Delimiters");
    auto* layout = new QVBoxLayout(this);
    UseCustomCB = new QCheckBox("Use Custom Delimiters:", this);
    UseCustomCB->setObjectName("UseCustomCB");
    // Right-to-left puts the box after its text.
    UseCustomCB->setLayoutDirection(Qt::RightToLeft);
    layout->addWidget(UseCustomCB, 0, Qt::AlignLeft);
    layout->addWidget(new QLabel("(Start with $ to indicate only look for delimiter at start of text line)", this));
    // Builds a titled group of three edits named prefix1 to prefix3, for example TxDelim1.
    auto group = [&](const char* title, std::array<QLineEdit*, 3>& edits, const char* prefix) {
        auto* box = new QGroupBox(title, this);
        auto* v = new QVBoxLayout(box);
        for (int i = 0; i < 3; ++i) {
            edits[static_cast<size_t>(i)] = new QLineEdit(box);
            edits[static_cast<size_t>(i)]->setObjectName(QString("%1%2").arg(prefix).arg(i + 1));
            v->addWidget(edits[static_cast<size_t>(i)]);
        }
        layout->addWidget(box);
    };
    group("Tx (Query) Delimiters", TxDelim, "TxDelim");
    group("Rx (Response) Delimiters", RxDelim, "RxDelim");
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    loadFrom(target_);
}

void TCustomDelimitersForm::loadFrom(const DelimiterSettings& d) {
    UseCustomCB->setChecked(d.UseCustomCB);
    for (size_t i = 0; i < 3; ++i) {
        // Slots 0-2 of delimiters hold the Tx delimiters and slots 3-5 the Rx ones.
        TxDelim[i]->setText(QString::fromStdString(d.delimiters[i]));
        RxDelim[i]->setText(QString::fromStdString(d.delimiters[i + 3]));
    }
}

void TCustomDelimitersForm::UpdateDelimiters() {
    target_.UseCustomCB = UseCustomCB->isChecked();
    for (size_t i = 0; i < 3; ++i) {
        target_.delimiters[i] = trim(TxDelim[i]->text().toStdString());
        target_.delimiters[i + 3] = trim(RxDelim[i]->text().toStdString());
    }
    // With an empty callback, the target changes in memory but is not saved.
    if (save_) save_();
}

void TCustomDelimitersForm::done(int r) {
    UpdateDelimiters();
    QDialog::done(r);
}

}  // namespace pex::app
