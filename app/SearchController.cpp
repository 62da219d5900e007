/*
 * Runs the main window's search commands against the session held by TMainForm. Each protocol,
 * time-gap or extract run gets a callback that re-decodes through the main window; afterwards the
 * controller reports the outcome and moves the "Parsed" page caret to a match. Dialogs are made on
 * first use, parented to the main window, and kept so their entries persist. Plain-text search
 * drives findText through per-line callbacks, for either a ParsedView or a QPlainTextEdit,
 * converting between UTF-8 byte offsets and QString positions. Match lines are cached until
 * pageRebuilt marks them stale.
 */
#include "app/SearchController.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>

#include "app/CriteriaDialogs.h"
#include "app/ExtractedPage.h"
#include "app/MainLogic.h"
#include "app/MainUnit.h"
#include "app/hexSearch.h"
#include "app/textSearch.h"
#include "app/timeGapSearch.h"
#include "search/searchRuns.h"
#include "search/textSearch.h"

namespace pex::app {

SearchController::SearchController(TMainForm& main) : QObject(&main), main_(main) {}

// ---- dialogs

CriteriaDialog* SearchController::criteriaDialog(supported_protocols p, CriteriaKind kind) {
    // One dialog per (protocol, kind) pair. Whatever makeCriteriaDialog returns is stored, a null
    // included, so a protocol without a dialog is looked up only once.
    const auto key = std::make_pair(static_cast<int>(p), static_cast<int>(kind));
    auto it = dialogs_.find(key);
    if (it == dialogs_.end()) it = dialogs_.emplace(key, makeCriteriaDialog(p, kind, &main_)).first;
    return it->second;
}

TtextSearchForm* SearchController::textSearchForm() {
    if (!textForm_) {
        textForm_ = new TtextSearchForm(&main_);
        textForm_->TextEdit->setText(QString::fromStdString(main_.shell_.textSearch));
        connect(textForm_, &TtextSearchForm::searchRequested, this,
                [this](const QString& text, bool forward) { do_text_search(text, forward); });
        // finished fires however the window closes, so the entered text is written back each time.
        connect(textForm_, &QDialog::finished, this, &SearchController::storeTextSearch);
    }
    return textForm_;
}

TtimeGapSearchForm* SearchController::timeGapForm() {
    if (!timeGapForm_) {
        timeGapForm_ = new TtimeGapSearchForm(&main_);
        // Seeded once from the options; after that the spin box keeps its own value, and
        // timeGapSearch copies it back to the options.
        timeGapForm_->timeGapEdit->setValue(main_.session_.options.timeGapMs);
    }
    return timeGapForm_;
}

ThexSearchForm* SearchController::hexSearchForm() {
    if (!hexForm_) {
        hexForm_ = new ThexSearchForm(&main_);
        connect(hexForm_, &ThexSearchForm::searchRequested, this, [this] {
            // The HEX-ASCII window is not modal, so a search request is dropped while a run is in
            // progress.
            if (main_.busy()) return;
            applyCriteria(*criteriaMapping(protocolHEXASCII, CriteriaKind::Search), hexForm_->input(),
                          main_.session_.search);
            runProtocolSearch();
        });
    }
    return hexForm_;
}

// The text search window keeps its text in the settings file when it closes.
void SearchController::storeTextSearch() {
    main_.shell_.textSearch = textForm_->TextEdit->text().toStdString();
    main_.UpdateINI();
}

// ---- protocol search and data extract

bool SearchController::protocolSearch() {
    Session& s = main_.session_;
    if (main_.busy()) return false;
    // HEX-ASCII searches run later from the window's signal. Returning false here makes
    // openAndSearch decode the file at once.
    if (s.selectedProtocol == protocolHEXASCII) {
        ThexSearchForm* f = hexSearchForm();
        f->show();
        f->raise();
        f->activateWindow();
        return false;
    }
    CriteriaDialog* d = criteriaDialog(s.selectedProtocol, CriteriaKind::Search);
    if (!d) {
        main_.showMessage("Protocol Search", noSearchSupportText);
        return false;
    }
    if (main_.runDialog(d) != QDialog::Accepted) return false;
    // The mapping copies the accepted dialog's input into the session's search criteria before the
    // run reads them.
    applyCriteria(*criteriaMapping(s.selectedProtocol, CriteriaKind::Search), d->input(), s.search);
    runProtocolSearch();
    return true;
}

void SearchController::runProtocolSearch() {
    const bool found = protocolSearchRun(main_.session_, [this] { main_.decode(); });
    searchOutcome("Protocol Search", found);
}

// After a search run: the first match and the two messages.
void SearchController::searchOutcome(const QString& title, bool found) {
    if (!found) {
        main_.showMessage(title, noMatchText);
        return;
    }
    // Looking forward from line -1 gives the first match line. If the list is empty, the caret
    // stays put but the success message is still shown.
    if (const auto first = nextMatchLine(currentMatchLines(), -1, true)) goToLine(*first);
    main_.showMessage(title, QString(searchSuccessfulText) + "\n" + searchHintText);
}

bool SearchController::dataExtract() {
    Session& s = main_.session_;
    if (main_.busy()) return false;
    CriteriaDialog* d = criteriaDialog(s.selectedProtocol, CriteriaKind::Extract);
    if (!d) {
        main_.showMessage("Data Extract", noExtractSupportText);
        return false;
    }
    // The dialog opens showing the current multiplier and offset.
    d->showEgu(s.search.extract.extractMultiplier, s.search.extract.extractOffset);
    if (main_.runDialog(d) != QDialog::Accepted) return false;
    applyCriteria(*criteriaMapping(s.selectedProtocol, CriteriaKind::Extract), d->input(), s.search);
    // The model update brackets the whole run. The grid's columns are sized only after endUpdate,
    // once the rows exist.
    main_.extractModel_->beginUpdate();
    main_.Book->setTabVisible(2, true);
    extractRun(s, [this] { main_.decode(); });
    main_.extractModel_->endUpdate();
    main_.ExtractGrid->resizeColumnsToContents();
    main_.Book->setCurrentIndex(2);
    return true;
}

void SearchController::openAndSearch(const QString& fileName) {
    // Protocol mode is set before loading, so navigation later steps through protocol matches.
    main_.session_.search.searchMode = searchProtocol;
    if (!main_.loadFile(fileName)) return;
    if (!protocolSearch()) main_.decode();
}

void SearchController::openAndExtract(const QString& fileName) {
    if (!main_.loadFile(fileName)) return;
    if (!dataExtract()) main_.decode();
}

void SearchController::timeGapSearch() {
    if (main_.busy()) return;
    TtimeGapSearchForm* f = timeGapForm();
    const bool accepted = main_.runDialog(f) == QDialog::Accepted;
    // The gap is stored and saved even when the dialog is cancelled.
    main_.session_.options.timeGapMs = f->timeGapEdit->value();
    main_.UpdateINI();
    if (!accepted) return;
    const bool found = timeGapSearchRun(main_.session_, f->timeGapEdit->value(), [this] { main_.decode(); });
    searchOutcome("Time Gap Search", found);
}

// ---- plain text

void SearchController::findPlainText() {
    // In text mode, navigate repeats the text search instead of stepping through match lines.
    main_.session_.search.searchMode = searchText;
    TtextSearchForm* f = textSearchForm();
    f->show();
    f->raise();
    f->activateWindow();
}

bool SearchController::do_text_search(const QString& text, bool goForward) {
    const std::string needle = text.toStdString();
    bool found;
    if (main_.Book->currentIndex() == 0) {
        // Tab 0 is the "Un-Parsed" page; it is synced before checking which of its two widgets is
        // shown.
        main_.syncUnparsedView();
        found = main_.OriginalPage->currentWidget() == main_.unparsedEdit_
                    ? findInEditor(main_.unparsedEdit_, needle, goForward)
                    : findInView(main_.unparsedBig_, needle, goForward);
    } else {
        found = findInView(main_.ParsedPage, needle, goForward);
        // Only a hit switches to the "Parsed" page.
        if (found) main_.Book->setCurrentWidget(main_.ParsedPage);
    }
    textSearchForm()->notFoundLabel->setVisible(!found);
    // On a hit, focus goes to the searched widget so its selection is visible.
    if (!found)
        main_.beep();
    else if (main_.Book->currentIndex() == 0)
        main_.OriginalPage->currentWidget()->setFocus();
    else
        main_.ParsedPage->setFocus();
    return found;
}

bool SearchController::findInView(ParsedView* view, const std::string& needle, bool forward) {
    const LineSource* src = view->source();
    if (!src) return false;
    // Forward search starts at the selection's end and backward at its start, so repeating the
    // search does not find the same hit again.
    const TextPos from = forward ? view->selectionEnd() : view->selectionStart();
    const auto hit = findText([src](int32_t i) { return src->line(i); }, src->lineCount(), needle, from.line,
                              from.offset, forward);
    if (!hit) return false;
    // The first call puts anchor and caret at the hit; the second keeps the anchor and moves the
    // caret, selecting the match. A hit at offset 4 with length 3 selects bytes 4 to 7.
    view->setCaret({hit->line, hit->offset});
    view->setCaret({hit->line, hit->offset + hit->length}, true);
    view->ensureCaretVisible();
    return true;
}

bool SearchController::findInEditor(QPlainTextEdit* edit, const std::string& needle, bool forward) {
    QTextDocument* doc = edit->document();
    QTextCursor c = edit->textCursor();
    const QTextBlock at = doc->findBlock(forward ? c.selectionEnd() : c.selectionStart());
    const int column = (forward ? c.selectionEnd() : c.selectionStart()) - at.position();
    // findText counts bytes, so the QString column becomes a UTF-8 length. In "é ab" column 2
    // takes "é ", which is 3 bytes.
    const int32_t fromOffset = static_cast<int32_t>(at.text().left(column).toUtf8().size());
    std::string buffer;
    const auto hit = findText(
        [&](int32_t i) {
            // Each call overwrites the one buffer, so a returned view is valid only until the next
            // line is fetched.
            buffer = doc->findBlockByNumber(i).text().toStdString();
            return std::string_view(buffer);
        },
        doc->blockCount(), needle, at.blockNumber(), fromOffset, forward);
    if (!hit) return false;
    const QTextBlock block = doc->findBlockByNumber(hit->line);
    const std::string t = block.text().toStdString();
    // Decoding the bytes before the hit and the hit itself turns byte offsets back into QString
    // units. In "é ab" a hit at byte 3 with length 2 gives start 2 and length 2.
    const int start = static_cast<int>(QString::fromUtf8(t.data(), hit->offset).size());
    const int length = static_cast<int>(QString::fromUtf8(t.data() + hit->offset, hit->length).size());
    c.setPosition(block.position() + start);
    c.setPosition(block.position() + start + length, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    edit->ensureCursorVisible();
    return true;
}

// ---- match navigation

const std::vector<int32_t>& SearchController::currentMatchLines() {
    if (matchLinesStale_) {
        // Recomputed from the parsed session data only when pageRebuilt has marked the cache
        // stale.
        matchLines_ = matchLines(main_.session_.parsed);
        matchLinesStale_ = false;
    }
    return matchLines_;
}

void SearchController::navigate(bool forward) {
    const auto mode = main_.session_.search.searchMode;
    if (mode == searchText) {
        do_text_search(textSearchForm()->TextEdit->text(), forward);
        return;
    }
    // Other modes have no matches to step through.
    if (mode != searchProtocol && mode != searchTimeGap) return;
    // Matches are looked up from the line the caret is on, so moving the caret by hand changes
    // where navigation continues.
    const auto next = nextMatchLine(currentMatchLines(), main_.ParsedPage->caret().line, forward);
    if (!next) {
        main_.beep();  // the caret stays on its line
        return;
    }
    goToLine(*next);
}

void SearchController::goToLine(int32_t line) {
    main_.Book->setCurrentWidget(main_.ParsedPage);
    // The page is shown before the caret moves, so ensureCaretVisible scrolls the page that is
    // actually on screen.
    main_.ParsedPage->setCaretColumn(line, 0);
    main_.ParsedPage->ensureCaretVisible();
    main_.ParsedPage->setFocus();
}

// ---- the grid as CSV

SaveResult SearchController::saveExtracted(const QString& fileName) {
    return writeExtractedCsv(fileName.toStdString(), main_.session_.extracted);
}

void SearchController::saveExtractedAs() {
    const QString filters = "Text file (*.csv);;All Files (*)";
    QString filter;
    QString name = QFileDialog::getSaveFileName(&main_, "Save extracted data to file...", QString(), filters, &filter);
    if (name.isEmpty()) return;
    // ".csv" is appended only when the CSV filter was chosen and the name lacks it, ignoring case:
    // "data" becomes "data.csv", while "DATA.CSV" stays unchanged.
    if (filter == filters.section(";;", 0, 0) && !name.endsWith(".csv", Qt::CaseInsensitive)) name += ".csv";
    const SaveResult saved = saveExtracted(name);
    // A failed save shows the reason given in its SaveResult.
    if (!saved) main_.showMessage("File write error", "Unable to write file " + name + ": " + QString::fromStdString(saved.reason));
}

}  // namespace pex::app
