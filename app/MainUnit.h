// The main window: the three pages, the menus and tool bar, and the commands
// that turn them into loads and decode runs of the session.
#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

#include "app/ParsedView.h"
#include "core/session.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class QTabWidget;
class QTableView;

namespace pex::app {

class ExtractGridModel;
class SearchController;
class TAboutBox;
class TColorsForm;
class TCustomDelimitersForm;
class TModbusFlavorsForm;
class TStatisticsForm;
class TWorkingForm;
class Tfiletype_pcap_config_form;
class Tfiletype_trap_config_form;

struct AppPaths {
    std::string settingsPath;  // empty: the default settings file
    std::string dataDir;       // empty: the default data folder
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(const AppPaths& paths = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Shows the window, runs the start-up steps and the command line.
    void startUp(const QStringList& args);
    // True once the usage box was shown: the program ends.
    bool quitRequested() const { return quitRequested_; }

    // ---- commands
    bool loadFile(const QString& fileName);
    void decode();
    void selectProtocol(supported_protocols p);
    void selectProtocolFromMenu();
    void setCaption();
    // Writes the "Parsed" page; filterIndex 1 text, 2 RTF, 3 HTML. Returns the name written, or empty.
    // Saves the "Parsed" page; the name written, or empty after a message box with the reason.
    QString saveAnalysis(const QString& name, int filterIndex);
    void copyPlainText();
    void copyRtf();
    void copyHtml();
    void selectAllPages();
    void setPageFont(const QFont& font);
    void UpdateINI();
    void setAllColors();
    void processCommandLine(const QStringList& args);
    // The search commands (SearchController).
    void forwardToNextMatch();
    void backwardToPreviousMatch();
    bool do_text_search(const QString& text, bool goForward);
    // The byte inspector on a caret move of the "Parsed" page.
    void ParsedPageSelMove(int32_t line, int32_t charColumn);
    void showStatistics();
    void showColors();
    void showCustomDelimiters();
    void showPcapConfig();
    void showTrapConfig();
    void showAbout();
    void showModbusFlavors();

    // ---- state
    Session& session() { return session_; }
    const QString& loadedFile() const { return LoadedFile; }
    QString statusText() const;
    ParsedView* parsedPage() const { return ParsedPage; }
    QPlainTextEdit* unparsedEditor() const { return unparsedEdit_; }
    // The "Un-Parsed" page's lines as the next decode would read them.
    std::vector<std::string> unparsedLines();
    QTabWidget* book() const { return Book; }
    IniFile& settingsStore() { return ini_; }
    const std::string& settingsPath() const { return settingsPath_; }
    TColorsForm* colorsForm() const { return colorsForm_; }
    TCustomDelimitersForm* delimitersForm() const { return delimitersForm_; }
    TStatisticsForm* statisticsForm() const { return statisticsForm_; }
    Tfiletype_pcap_config_form* pcapForm() const { return pcapForm_; }
    Tfiletype_trap_config_form* trapForm() const { return trapForm_; }
    TAboutBox* aboutBox() const { return aboutBox_; }
    TModbusFlavorsForm* flavorsForm() const { return flavorsForm_; }
    SearchController* searchController() const { return search_; }
    QTableView* extractGrid() const { return ExtractGrid; }

    // Message and question boxes go through these when set (tests, scripts).
    std::function<void(const QString& title, const QString& text)> messageHook;
    std::function<bool(const QString& title, const QString& text)> questionHook;
    // Modal dialogs are run through this when set (tests); default exec().
    std::function<int(QDialog*)> dialogHook;
    // The beep goes through this when set (tests).
    std::function<void()> beepHook;
    void beep();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    friend class SearchController;
    void buildMenus();
    void buildPages();
    QAction* addAction(QMenu* menu, const char* name, const QString& text, const QKeySequence& key = {});
    void showMessage(const QString& title, const QString& text);
    bool askYesNo(const QString& title, const QString& text);
    int runDialog(QDialog* d);
    void showProgress(const std::string& text);
    void hideWorking();
    void usage();
    void unparsedChanged();
    void syncUnparsedView();
    void applyFontSettings();
    void storeFontKeys();
    bool busy() const { return busy_; }

    Session session_;
    IniFile ini_;
    ShellSettings shell_;
    std::string settingsPath_;
    QString settingsProblems_;  // shown once at start-up
    QString LoadedFile;
    int32_t SelMoveEventRow = -1, SelMoveEventCol = -1;
    bool quitRequested_ = false;
    bool busy_ = false;
    bool unparsedStale_ = false;   // session lines newer than the page
    bool editorDirty_ = false;     // page edited since it was filled
    bool fillingEditor_ = false;
    bool series5ByPoints_ = false;  // menu state behind the Series 5 addressing items

    // pages
    QTabWidget* Book = nullptr;
    QStackedWidget* OriginalPage = nullptr;
    QPlainTextEdit* unparsedEdit_ = nullptr;
    ParsedView* unparsedBig_ = nullptr;
    ParsedView* ParsedPage = nullptr;
    QTableView* ExtractGrid = nullptr;
    ExtractGridModel* extractModel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    std::unique_ptr<OutputPageSource> parsedSource_;
    std::unique_ptr<UnparsedPageSource> unparsedSource_;

    // menus
    QActionGroup* protocolGroup_ = nullptr;
    QMenu* menuDNPformat_ = nullptr;
    QMenu* menuS5Security_ = nullptr;
    QMenu* menuS5Addressing_ = nullptr;
    QMenu* menuVancomm_ = nullptr;
    QAction* menuModbusFlavors_ = nullptr;

    // dialogs
    TWorkingForm* working_ = nullptr;
    TAboutBox* aboutBox_ = nullptr;
    TColorsForm* colorsForm_ = nullptr;
    TModbusFlavorsForm* flavorsForm_ = nullptr;
    Tfiletype_pcap_config_form* pcapForm_ = nullptr;
    TCustomDelimitersForm* delimitersForm_ = nullptr;
    Tfiletype_trap_config_form* trapForm_ = nullptr;
    TStatisticsForm* statisticsForm_ = nullptr;
    SearchController* search_ = nullptr;
};

}  // namespace pex::app
