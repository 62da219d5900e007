/*
 * Builds a read-only dialog of labelled counters and refreshes it from decode statistics. The
 * constructor calls statisticsFigures on an empty ParseStats only to learn the labels and how many
 * figures there are. It then adds one right-aligned label and one read-only edit per figure, one
 * grid row each. fill later recomputes the figures from real stats and writes each value into the
 * edit at the same position. Position i in labels, edits and editNames must therefore match
 * position i in the figure list.
 */
#include "app/StatisticsForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "search/StatisticsUnit.h"

namespace pex::app {

namespace {
// Edit names in the order of the figures.
const char* editNames[] = {"totalMessagesShow", "totalQshow",      "totalRshow",      "goodQshow",
                           "goodRshow",         "xMessagesShow",   "crcShow",         "ExceptionShow",
                           "ShortShow",         "TotalBytesShow",  "totalQbytesShow", "totalRbytesShow",
                           "protoQbytesShow",   "protoRbytesShow", "protoXbytesShow", "parityShow",
                           "overrunShow",       "FramingShow"};
}  // namespace

TStatisticsForm::TStatisticsForm(QWidget* parent) : QDialog(parent) {
    setObjectName("StatisticsForm");
    setWindowTitle("Statistics");
    auto* grid = new QGridLayout(this);
    // A default ParseStats is used only for the labels and the count; every edit starts at "0".
    const auto figures = statisticsFigures(ParseStats{});
    int row = 0;
    for (size_t i = 0; i < figures.size(); ++i) {
        auto* label = new QLabel(figures[i].label, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = new QLineEdit("0", this);
        edit->setReadOnly(true);
        // editNames is indexed by figure position, so the i-th name always goes to the i-th
        // figure.
        edit->setObjectName(editNames[i]);
        edit->setMaximumWidth(120);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        labels.push_back(label);
        edits.push_back(edit);
        ++row;
    }
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(ok, row, 1, Qt::AlignRight);
}

void TStatisticsForm::fill(const ParseStats& stats, supported_files loaded) {
    const auto figures = statisticsFigures(stats);
    // Bounded by both sizes, so a figure list longer than the edits built in the constructor
    // writes nothing past them.
    for (size_t i = 0; i < figures.size() && i < edits.size(); ++i) {
        edits[i]->setText(QString::number(figures[i].value));
        // Only figures flagged lineError change their enabled state, and only trap input enables
        // them; the enabled state of every other figure is left as it was.
        if (figures[i].lineError) {
            labels[i]->setEnabled(loaded == filetypeTRAP);
            edits[i]->setEnabled(loaded == filetypeTRAP);
        }
    }
}

}  // namespace pex::app
