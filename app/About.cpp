#include "app/About.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>

#include "app/VersionInfo.h"

namespace pex::app {

namespace {

// Paints on a transparent 64x64 pixmap, so the corners outside the rounded blue square stay
// see-through.
QPixmap logo() {
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 80, 160));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(2, 2, 60, 60, 10, 10);
    p.setPen(QPen(QColor(250, 210, 60), 4));
    // a trace: a square wave over a byte frame
    const QPointF wave[] = {{10, 40}, {18, 40}, {18, 20}, {28, 20}, {28, 40}, {36, 40},
                            {36, 20}, {44, 20}, {44, 40}, {54, 40}};
    // The count 10 must match the number of points in wave.
    p.drawPolyline(wave, 10);
    return pm;
}

const char* versionHistory =
    "0.1.0\n"
    "  - Window over the trace core: Un-Parsed, Parsed and Extracted pages\n"
    "  - Open text traces, pcap captures and serial trap files\n"
    "  - Save and copy the analysis as text, RTF and HTML\n"
    "  - Byte inspector for captures, parsing statistics\n"
    "  - Colours, fonts, custom delimiters, capture import settings\n";

}  // namespace

TAboutBox::TAboutBox(QWidget* parent, std::function<void(bool)> save) : QDialog(parent), save_(std::move(save)) {
    setObjectName("AboutBox");
    setWindowTitle("About -- Click anywhere to close ---");
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* grid = new QGridLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(logo());
    grid->addWidget(picture, 0, 0, 3, 1, Qt::AlignTop);
    auto* name = new QLabel("Pexiton", this);
    QFont big = name->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    name->setFont(big);
    grid->addWidget(name, 0, 1, 1, 2);
    auto* notice = new QLabel("", this);
    grid->addWidget(notice, 1, 1, 1, 2);
    CopyrightLabel = new QLabel(QString::fromStdString(readVersionString("LegalCopyright")), this);
    grid->addWidget(CopyrightLabel, 2, 1, 1, 2);
    grid->addWidget(new QLabel("Version:", this), 3, 1);
    VersionLabel = new QLabel(QString::fromStdString(readVersionString("FileVersion")), this);
    grid->addWidget(VersionLabel, 3, 2);
    HistoryLink = new QLabel("<a href=\"#\">Version History (click):</a>", this);
    HistoryLink->setObjectName("HistoryLink");
    grid->addWidget(HistoryLink, 4, 1, 1, 2);
    AcceptTermsCB = new QCheckBox("I accept terms.  Do not show this at startup.", this);
    AcceptTermsCB->setObjectName("AcceptTermsCB");
    grid->addWidget(AcceptTermsCB, 5, 0, 1, 3);
    HistoryMemo = new QPlainTextEdit(QString::fromUtf8(versionHistory), this);
    HistoryMemo->setReadOnly(true);
    HistoryMemo->setVisible(false);
    HistoryMemo->setFixedHeight(120);
    grid->addWidget(HistoryMemo, 6, 0, 1, 3);
    grid->setRowStretch(7, 1);  // growing the box leaves the rows above in place
    // The link's href is only "#", and activating it shows the history instead of opening
    // anything.
    connect(HistoryLink, &QLabel::linkActivated, this, [this] { showHistory(); });
    // A press with any mouse button on these labels closes the box through eventFilter. The link
    // is left out so that its click still reaches linkActivated.
    for (QLabel* l : findChildren<QLabel*>())
        if (l != HistoryLink) l->installEventFilter(this);
    adjustSize();
    // Centres the box on the parent: the parent's centre minus the box's own centre gives the
    // top-left corner.
    if (parent) move(parent->geometry().center() - rect().center());
}

bool TAboutBox::termsAccepted() const { return AcceptTermsCB->isChecked(); }
void TAboutBox::setTermsAccepted(bool on) { AcceptTermsCB->setChecked(on); }

void TAboutBox::showHistory() {
    HistoryMemo->setVisible(true);
    // Activating the layout first gives the newly shown memo its geometry; without it the memo's
    // bottom read below would be stale.
    layout()->activate();
    adjustSize();
    // The height ends 40 px below the memo; for example, a memo bottom of 300 gives a height of
    // 340.
    resize(width(), HistoryMemo->geometry().bottom() + 40);
}

void TAboutBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) close();
    else QDialog::mousePressEvent(e);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TAboutBox::done(int r) {
    // close() and the title bar's close both go through reject(), which also ends here, so each
    // closing saves the check box state. An empty callback is skipped.
    if (save_) save_(AcceptTermsCB->isChecked());
    QDialog::done(r);
}

}  // namespace pex::app
