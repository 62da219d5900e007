// The search commands of the main window: protocol search, data extract,
// time-gap and plain-text search, match navigation and saving the grid. It
// holds the search dialogs; the main window wires its menus to it.
#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <utility>
#include <vector>

#include "search/criteria.h"
#include "core/safesave.h"

class QPlainTextEdit;

namespace pex::app {

class CriteriaDialog;
class ParsedView;
class TMainForm;
class ThexSearchForm;
class TtextSearchForm;
class TtimeGapSearchForm;

class SearchController : public QObject {
    Q_OBJECT
public:
    explicit SearchController(TMainForm& main);

    // "Protocol Search"; false when no search ran (cancelled, no search
    // support, or the HEX-ASCII search window shown instead).
    bool protocolSearch();
    // "Data Extract"; false when no extract ran.
    bool dataExtract();
    // "Open and Search" / "Open and Extract" with the file chosen. When the
    // dialog is cancelled the file is decoded as "Open" would.
    void openAndSearch(const QString& fileName);
    void openAndExtract(const QString& fileName);
    void timeGapSearch();
    // "Find Plain Text": text mode and the text search window.
    void findPlainText();
    // The plain-text search in the page shown; true when found.
    bool do_text_search(const QString& text, bool goForward);
    void forwardToNextMatch() { navigate(true); }
    void backwardToPreviousMatch() { navigate(false); }
    // Writes the grid as CSV; false when the file cannot be written.
    SaveResult saveExtracted(const QString& fileName);
    // The save dialog, then saveExtracted.
    void saveExtractedAs();

    // The dialogs, made when first needed and kept (they keep what was entered).
    CriteriaDialog* criteriaDialog(supported_protocols p, CriteriaKind kind);
    TtextSearchForm* textSearchForm();
    TtimeGapSearchForm* timeGapForm();
    ThexSearchForm* hexSearchForm();

    // The main window rebuilt the "Parsed" page.
    void pageRebuilt() { matchLinesStale_ = true; }

private:
    void runProtocolSearch();
    void searchOutcome(const QString& title, bool found);
    void navigate(bool forward);
    void goToLine(int32_t line);
    const std::vector<int32_t>& currentMatchLines();
    bool findInView(ParsedView* view, const std::string& needle, bool forward);
    bool findInEditor(QPlainTextEdit* edit, const std::string& needle, bool forward);
    void storeTextSearch();

    TMainForm& main_;
    std::map<std::pair<int, int>, CriteriaDialog*> dialogs_;
    TtextSearchForm* textForm_ = nullptr;
    TtimeGapSearchForm* timeGapForm_ = nullptr;
    ThexSearchForm* hexForm_ = nullptr;
    std::vector<int32_t> matchLines_;
    bool matchLinesStale_ = true;
};

}  // namespace pex::app
