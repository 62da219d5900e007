/*
 * Builds the application's main window: a three-tab book (raw "Un-Parsed" input, "Parsed" output,
 * "Extracted" grid), the menus and tool bar, and the settings dialogs, and routes user commands
 * into the session-level functions that load, decode, save and copy. Most state lives in session_
 * (options, input lines, parsed page, file type), with shell_ and ini_ holding what is saved to
 * the settings file through UpdateINI. A busy_ flag keeps loading, decoding and protocol changes
 * from overlapping. The Un-Parsed page is filled lazily: changes only mark it stale, and it is
 * rebuilt when its tab is shown or its text is needed. Edits typed into that page are read back
 * into session_ before a decode.
 */
#include "app/MainUnit.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

#include "app/About.h"
#include "app/CustomDelimiters.h"
#include "app/ExtractedPage.h"
#include "app/MainLogic.h"
#include "app/ModbusFlavors.h"
#include "app/SearchController.h"
#include "app/StatisticsForm.h"
#include "app/WorkingUnit.h"
#include "app/colors.h"
#include "app/filetype_pcap_config.h"
#include "app/filetype_trap_config.h"
#include "core/StringUtils.h"
#include "protocols/registry.h"
#include "shell/commands.h"

namespace pex::app {

namespace {

// Above this size the "Un-Parsed" page is shown read-only, without an editor.
constexpr size_t editableUnparsedBytes = 32u << 20;

// Protocol items in menu order (BSAP hidden, HEX/ASCII after a separator).
constexpr supported_protocols menuProtocols[] = {
    protocolABCIP,    protocolBSAP,     protocolDNP,    protocolFISHERROC, protocolIEC104,
    protocolMODBUS,   protocolSC1801,   protocolSEL,    protocolSERIES5,   protocolSUPERFLO,
    protocolTOTALFLOW, protocolVANCOMM, protocolHEXASCII};

// Order in which the checked protocol item is looked for.
constexpr supported_protocols selectionOrder[] = {
    protocolHEXASCII, protocolABCIP,  protocolBSAP,     protocolDNP,     protocolFISHERROC,
    protocolIEC104,   protocolMODBUS, protocolSC1801,   protocolSEL,     protocolSERIES5,
    protocolSUPERFLO, protocolTOTALFLOW, protocolVANCOMM};

// QString::fromStdString reads the bytes as UTF-8.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// Only the low 24 bits are kept, so 0x12FF8000 and 0x00FF8000 both give "#FF8000".
std::string colorText(uint32_t rgb) { return QString::asprintf("#%06X", rgb & 0xFFFFFF).toStdString(); }

}  // namespace

// Order matters here: settings are read first, then the pages, then search_, then the menus, since
// buildMenus connects actions to search_ and it must already exist.
TMainForm::TMainForm(const AppPaths& paths, QWidget* parent) : QMainWindow(parent) {
    setObjectName("MainForm");
    // FormCreate
    settingsPath_ = paths.settingsPath.empty() ? defaultSettingsPath() : paths.settingsPath;
    session_.options.DatabaseLocation = paths.dataDir.empty() ? defaultDataDir() : paths.dataDir;
    // Forces a trailing slash, e.g. "/data" becomes "/data/".
    if (session_.options.DatabaseLocation.back() != '/') session_.options.DatabaseLocation.push_back('/');
    session_.search.extract.extractActive = false;
    session_.lastTimestamp = 0;
    // Session progress and messages are routed into this window's progress form and message boxes.
    session_.onProgress = [this](const std::string& t) { showProgress(t); };
    session_.onMessage = [this](const std::string& title, const std::string& text) {
        showMessage(qs(title), qs(text));
    };
    // Each settings problem is joined onto its own line and shown once the window is visible, in
    // startUp.
    const bool notSettings = loadSettingsFile(ini_, settingsPath_).notSettings;
    for (const auto& problem : settingsProblems(notSettings, applySettings(ini_, session_.options, shell_)))
        settingsProblems_ += (settingsProblems_.isEmpty() ? "" : "\n") + qs(problem);

    buildPages();
    search_ = new SearchController(*this);
    buildMenus();
    resize(1000, 700);

    // The dialogs, each with its saved settings.
    aboutBox_ = new TAboutBox(this, [this](bool) { UpdateINI(); });
    aboutBox_->setTermsAccepted(shell_.acceptTerms);
    colorsForm_ = new TColorsForm(this);
    colorsForm_->loadFrom(session_.options.colors);
    flavorsForm_ = new TModbusFlavorsForm(this);
    flavorsForm_->loadFrom(session_.options.modbus);
    // The flavors form asks its questions through askYesNo, so a questionHook set on this window
    // also answers them.
    flavorsForm_->questionHook = [this](const QString& title, const QString& text) { return askYesNo(title, text); };
    pcapForm_ = new Tfiletype_pcap_config_form(this);
    pcapForm_->loadFrom(session_.options.pcap);
    delimitersForm_ = new TCustomDelimitersForm(this, session_.options.delimiters, [this] { UpdateINI(); });
    trapForm_ = new Tfiletype_trap_config_form(this);
    trapForm_->loadFrom(session_.options.trap);
    working_ = new TWorkingForm(this);
    statisticsForm_ = new TStatisticsForm(this);

    // Fonts and colours need the pages built above, which is why these calls come last.
    applyFontSettings();
    setAllColors();
    setCaption();
}

TMainForm::~TMainForm() = default;

void TMainForm::buildPages() {
    Book = new QTabWidget(this);
    Book->setObjectName("Book");
    OriginalPage = new QStackedWidget(Book);
    OriginalPage->setObjectName("OriginalPage");
    unparsedEdit_ = new QPlainTextEdit(OriginalPage);
    unparsedEdit_->setObjectName("UnparsedEdit");
    unparsedEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    unparsedEdit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    unparsedEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Programmatic fills set fillingEditor_, so only typing by the user marks the editor dirty.
    connect(unparsedEdit_->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!fillingEditor_) editorDirty_ = true;
    });
    // Large inputs are shown in this read-only view instead of the editor; the stacked widget
    // shows one of the two.
    unparsedBig_ = new ParsedView(OriginalPage);
    unparsedBig_->setObjectName("UnparsedLargeView");
    OriginalPage->addWidget(unparsedEdit_);
    OriginalPage->addWidget(unparsedBig_);
    // A capture's rebuilt "Un-Parsed" page is kept compressed.
    session_.unparsed.compact = true;
    // The source reads straight from session_.unparsed, so it must be detached while that page is
    // rebuilt.
    unparsedSource_ = std::make_unique<UnparsedPageSource>(session_.unparsed);

    ParsedPage = new ParsedView(Book);
    ParsedPage->setObjectName("ParsedPage");
    parsedSource_ = std::make_unique<OutputPageSource>(session_.parsed);
    ParsedPage->setSource(parsedSource_.get(), &session_.parsed);
    ParsedPage->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Caret moves drive the byte inspector in ParsedPageSelMove.
    connect(ParsedPage, &ParsedView::caretMoved, this, &TMainForm::ParsedPageSelMove);

    ExtractGrid = new QTableView(Book);
    ExtractGrid->setObjectName("ExtractGrid");
    extractModel_ = new ExtractGridModel(session_.extracted, ExtractGrid);
    ExtractGrid->setModel(extractModel_);
    ExtractGrid->horizontalHeader()->setVisible(false);
    ExtractGrid->verticalHeader()->setVisible(false);
    // column widths from the first rows only: a long extract stays quick to show
    ExtractGrid->horizontalHeader()->setResizeContentsPrecision(100);
    ExtractGrid->horizontalHeader()->setStretchLastSection(true);
    ExtractGrid->setContextMenuPolicy(Qt::ActionsContextMenu);

    Book->addTab(OriginalPage, "Un-Parsed");
    Book->addTab(ParsedPage, "Parsed");
    Book->addTab(ExtractGrid, "Extracted");
    // Switching to the first tab fills the Un-Parsed view if it has gone stale.
    connect(Book, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0) syncUnparsedView();
    });
    setCentralWidget(Book);

    statusLabel_ = new QLabel("pexiton", this);
    statusLabel_->setObjectName("StatusText");
    // Stretch factor 1 lets the label take the free width of the status bar.
    statusBar()->addWidget(statusLabel_, 1);
}

// Creates an action owned by the window and appends it to the menu; an empty key sequence leaves
// it without a shortcut, and the object name lets findChild look it up later.
QAction* TMainForm::addAction(QMenu* menu, const char* name, const QString& text, const QKeySequence& key) {
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    menu->addAction(a);
    return a;
}

void TMainForm::buildMenus() {
    auto* bar = menuBar();
    // File
    QMenu* file = bar->addMenu("File");
    // The decode runs only when the load reports success; a cancelled dialog does nothing.
    connect(addAction(file, "Open1", "Open"), &QAction::triggered, this, [this] {
        if (busy()) return;
        const QString name = QFileDialog::getOpenFileName(this, "Open", QString(), "All files (*);;Captures (*.pcap *.pcapng *.cap)", nullptr,
                                                          QFileDialog::ReadOnly);
        if (!name.isEmpty() && loadFile(name)) decode();
    });
    // Builds a slot that asks for a file and then calls the given SearchController member with it,
    // so "Open and Search" and "Open and Extract" share one dialog routine.
    auto openThen = [this](void (SearchController::*command)(const QString&)) {
        return [this, command] {
            if (busy()) return;
            const QString name = QFileDialog::getOpenFileName(this, "Open", QString(), "All files (*)", nullptr,
                                                              QFileDialog::ReadOnly);
            if (!name.isEmpty()) (search_->*command)(name);
        };
    };
    connect(addAction(file, "OpenandSearch1", "Open and Search"), &QAction::triggered, this,
            openThen(&SearchController::openAndSearch));
    connect(addAction(file, "OpenandExtract1", "Open and Extract"), &QAction::triggered, this,
            openThen(&SearchController::openAndExtract));
    connect(addAction(file, "SaveAnalysis1", "Save analysis to file..."), &QAction::triggered, this, [this] {
        QString filter;
        const QString filters = "Text file (*.txt);;RTF file (*.rtf);;HTML file (*.htm *.html)";
        const QString name = QFileDialog::getSaveFileName(this, "Save analysis to file...", QString(), filters, &filter);
        if (name.isEmpty()) return;
        // The index is the 1-based position of the chosen filter, e.g. the RTF filter gives 2; an
        // unmatched filter gives 0, since indexOf returns -1.
        const int index = filters.split(";;").indexOf(filter) + 1;
        saveAnalysis(name, index);
    });
    connect(addAction(file, "SaveExtracted1", "Save extracted data to file..."), &QAction::triggered, search_,
            &SearchController::saveExtractedAs);
    connect(addAction(file, "ParsingStatistics1", "Parsing Statistics"), &QAction::triggered, this,
            &TMainForm::showStatistics);
    file->addSeparator();
    // Closing goes through closeEvent, which saves the settings.
    connect(addAction(file, "Exit1", "Exit"), &QAction::triggered, this, &QWidget::close);

    // Edit
    QMenu* edit = bar->addMenu("Edit");
    connect(addAction(edit, "CopyPlain1", "Copy Selected to Clipboard in Plain Text", QKeySequence("Ctrl+C")),
            &QAction::triggered, this, &TMainForm::copyPlainText);
    connect(addAction(edit, "CopyRTF1", "Copy Parsed to Clipboard in RTF", QKeySequence("Ctrl+R")),
            &QAction::triggered, this, &TMainForm::copyRtf);
    connect(addAction(edit, "CopyHTML1", "Copy Parsed to Clipboard in HTML", QKeySequence("Ctrl+H")),
            &QAction::triggered, this, &TMainForm::copyHtml);

    // Setup
    QMenu* setup = bar->addMenu("Setup");
    connect(addAction(setup, "CustomDelimiters1", "Custom data delimiters..."), &QAction::triggered, this,
            &TMainForm::showCustomDelimiters);
    connect(addAction(setup, "TrapFileConfig1", "TrapFile Import Configuration..."), &QAction::triggered, this,
            &TMainForm::showTrapConfig);
    connect(addAction(setup, "PcapConfig1", ".pcap File Import Configuration..."), &QAction::triggered, this,
            &TMainForm::showPcapConfig);
    connect(addAction(setup, "Colors1", "Colors..."), &QAction::triggered, this, &TMainForm::showColors);
    connect(addAction(setup, "Font1", "Font..."), &QAction::triggered, this, [this] {
        bool ok = false;
        // Only monospaced fonts are offered; the chosen font is applied to all three text views
        // and saved.
        const QFont f = QFontDialog::getFont(&ok, unparsedEdit_->font(), this, "Font", QFontDialog::MonospacedFonts);
        if (!ok) return;
        setPageFont(f);
        UpdateINI();
    });
    setup->addSeparator();
    // Each checkable item is bound by reference to a field of session_.options, which lives as
    // long as the window, so toggling writes the option directly.
    auto check = [&](const char* name, const QString& text, bool& field) {
        QAction* a = addAction(setup, name, text);
        a->setCheckable(true);
        a->setChecked(field);
        connect(a, &QAction::toggled, this, [&field](bool on) { field = on; });
    };
    Options& o = session_.options;
    check("ParseXtraneus", "Attempt to Parse 'X'traneus", o.ParseXtraneus);
    check("FilterXtraneous", "Filter lines marked 'X'traneous", o.FilterXtraneous);
    check("FilterMessage", "Filter lines marked 'M'essage", o.FilterMessage);
    check("FilterComments", "Filter Other Comment Lines", o.FilterComments);

    // Protocols
    QMenu* protocols = bar->addMenu("Protocols");
    QMenu* select = protocols->addMenu("Select Protocol");
    select->setObjectName("SelectProtocol1");
    protocolGroup_ = new QActionGroup(this);
    protocolGroup_->setExclusive(true);
    // The separator puts HEX/ASCII apart from the others, BSAP stays hidden, and the protocol's
    // enum value is stored in the action's data for later lookup.
    for (supported_protocols p : menuProtocols) {
        if (p == protocolHEXASCII) select->addSeparator();
        QAction* a = addAction(select, protocolSettingsKey(p), protocolMenuCaption(p));
        a->setCheckable(true);
        a->setData(static_cast<int>(p));
        a->setChecked(p == shell_.selectedProtocol);
        a->setVisible(p != protocolBSAP);
        protocolGroup_->addAction(a);
        connect(a, &QAction::triggered, this, [this, p] { selectProtocol(p); });
    }
    // A menu of two radio items bound to a flag: the flag is true when the second item is checked.
    auto radioMenu = [&](QMenu*& menu, const char* menuName, const QString& title, const char* falseName,
                         const QString& falseText, const char* trueName, const QString& trueText, bool& field) {
        menu = protocols->addMenu(title);
        menu->setObjectName(menuName);
        auto* group = new QActionGroup(menu);
        QAction* off = addAction(menu, falseName, falseText);
        QAction* on = addAction(menu, trueName, trueText);
        for (QAction* a : {off, on}) {
            a->setCheckable(true);
            group->addAction(a);
        }
        (field ? on : off)->setChecked(true);
        // Only the second item is connected: in the exclusive group checking the first item
        // unchecks the second, which fires toggled(false) and clears the flag.
        connect(on, &QAction::toggled, this, [this, &field](bool v) {
            field = v;
            setCaption();
        });
        menu->menuAction()->setEnabled(false);
    };
    radioMenu(menuDNPformat_, "menuDNPformat", "DNP parse format", "menuDNPformatStandard", "Standard",
              "menuDNPformatWide", "Wide", o.dnpFormatWide);
    menuModbusFlavors_ = addAction(protocols, "menuModbusFlavors", "Select/Edit Modbus Flavors");
    connect(menuModbusFlavors_, &QAction::triggered, this, &TMainForm::showModbusFlavors);
    menuModbusFlavors_->setEnabled(false);
    radioMenu(menuS5Security_, "menuS5Security", "Series5 Security Code", "menuS5LRC", "LRC8", "menuS5CRC", "CRC16",
              o.series5CRC);
    // The addressing menu's second item means "by points", so it is bound to this inverted copy of
    // series5ByPairs.
    series5ByPoints_ = !o.series5ByPairs;
    radioMenu(menuS5Addressing_, "menuS5Addressing", "Series5 Control Point Addressing", "menuS5_byPairs",
              "Trip/Close pairs (Energize/Denergize)", "menuS5_byPoints", "Individual Points", series5ByPoints_);
    // Keeps the stored option in step with the inverted copy, e.g. choosing "Individual Points"
    // sets series5ByPairs to false.
    connect(findChild<QAction*>("menuS5_byPoints"), &QAction::toggled, this,
            [this](bool v) { session_.options.series5ByPairs = !v; });
    radioMenu(menuVancomm_, "menuVancomm", "Vancomm vendor addressing", "menuFERRANTI", "Ferranti", "menuHARRIS",
              "Harris", o.vancommHarris);

    // Search
    QMenu* search = bar->addMenu("Search");
    QAction* dataExtract = addAction(search, "DataExtract1", "Data Extract");
    connect(dataExtract, &QAction::triggered, search_, &SearchController::dataExtract);
    connect(addAction(search, "SelectAll1", "Select-All", QKeySequence("Ctrl+A")), &QAction::triggered, this,
            &TMainForm::selectAllPages);
    QAction* findText = addAction(search, "FindPlainText1", "Find Plain Text", QKeySequence("Ctrl+F"));
    connect(findText, &QAction::triggered, search_, &SearchController::findPlainText);
    QAction* protocolSearch = addAction(search, "ProtocolSearch1", "Protocol Search", QKeySequence("Ctrl+S"));
    connect(protocolSearch, &QAction::triggered, search_, &SearchController::protocolSearch);
    connect(addAction(search, "TimeGapSearch1", "Time Gap Search", QKeySequence("Ctrl+T")), &QAction::triggered,
            search_, &SearchController::timeGapSearch);
    connect(addAction(search, "ForwardMatch1", "Forward to next match", QKeySequence("F3")), &QAction::triggered,
            this, &TMainForm::forwardToNextMatch);
    connect(addAction(search, "BackwardMatch1", "Backward to previous match", QKeySequence("Shift+F3")),
            &QAction::triggered, this, &TMainForm::backwardToPreviousMatch);

    // Help
    QMenu* help = bar->addMenu("Help");
    connect(addAction(help, "About1", "About"), &QAction::triggered, this, &TMainForm::showAbout);

    // Pop-up menu of the "Parsed" page and the grid
    auto* copyExtracted = new QAction("Copy Extracted Data To File...", this);
    copyExtracted->setObjectName("CopyExtractedDataToFile1");
    connect(copyExtracted, &QAction::triggered, search_, &SearchController::saveExtractedAs);
    // The same action appears in both context menus, since both widgets use ActionsContextMenu.
    ParsedPage->addAction(copyExtracted);
    ExtractGrid->addAction(copyExtracted);

    // Tool bar
    QToolBar* tools = addToolBar("Tools");
    tools->setObjectName("ToolBar");
    tools->setMovable(false);
    QAction* decodeButton = tools->addAction("Decode");
    decodeButton->setObjectName("DecodeButton");
    connect(decodeButton, &QAction::triggered, this, [this] {
        // Decode is ignored while a load or decode is running.
        if (!busy()) decode();
    });
    // Tool bar buttons trigger the matching menu actions, so each runs the same slot as its menu
    // item.
    auto button = [&](const char* name, const char* caption, QAction* same) {
        QAction* b = tools->addAction(caption);
        b->setObjectName(name);
        connect(b, &QAction::triggered, same, &QAction::trigger);
    };
    button("ProtoSearchBtn", "Protocol Search", protocolSearch);
    button("ExtractBtn", "Data Extract", dataExtract);
    button("TextSearchBtn", "Text Search", findText);
}

// ---- messages and progress

void TMainForm::showMessage(const QString& title, const QString& text) {
    // The progress form is hidden first so the message is not left behind it; a messageHook
    // replaces the message box.
    hideWorking();
    if (messageHook) return messageHook(title, text);
    QMessageBox::information(this, title, text);
}

bool TMainForm::askYesNo(const QString& title, const QString& text) {
    // A questionHook answers instead of the dialog; otherwise only "Yes" counts as true.
    if (questionHook) return questionHook(title, text);
    return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// dialogHook, when set, replaces the modal exec and supplies its result.
int TMainForm::runDialog(QDialog* d) { return dialogHook ? dialogHook(d) : d->exec(); }

void TMainForm::beep() {
    if (beepHook) return beepHook();
    QApplication::beep();
}

void TMainForm::showProgress(const std::string& text) { working_->showProgress(qs(text)); }

void TMainForm::hideWorking() { working_->hideWorking(); }

QString TMainForm::statusText() const { return statusLabel_->text(); }

// ---- start-up

void TMainForm::startUp(const QStringList& args) {
    show();
    if (!settingsProblems_.isEmpty()) showMessage(qs(settingsPath_), settingsProblems_);
    // FormShow
    selectProtocolFromMenu();
    if (!aboutBox_->termsAccepted()) aboutBox_->show();
    applyFontSettings();
    // The Extracted tab (index 2) starts hidden.
    Book->setTabVisible(2, false);
    if (session_.options.delimiters.UseCustomCB) {
        const QString text =
            "Last time Pexiton was run, use custom delimters was turned on\n"
            "Is this what you want now?\n"
            "Click \"Yes\" to use custom delimiters\n"
            "Click \"No\" to use defaults";
        // Answering "No" turns custom delimiters off and reloads the form; UpdateDelimiters runs
        // in both cases.
        if (!askYesNo("Confirm Use Custom Delimiters", text)) {
            session_.options.delimiters.UseCustomCB = false;
            delimitersForm_->loadFrom(session_.options.delimiters);
        }
        delimitersForm_->UpdateDelimiters();
    }
    Book->setCurrentWidget(ParsedPage);
    processCommandLine(args);
}

void TMainForm::usage() {
    showMessage("Pexiton", qs(commandLineUsage()));
    // Usage text is shown and the quit flag set; the callers return right after, so later
    // arguments are not processed.
    quitRequested_ = true;
}

// A plain argument is taken as a file only in last place, e.g. "/P DNP log.txt" selects the
// protocol and then loads and decodes log.txt, while a plain argument anywhere else gives the
// usage text. Switches are compared in upper case, so "/max" matches "/MAX".
void TMainForm::processCommandLine(const QStringList& args) {
    for (int i = 0; i < args.size(); ++i) {
        const std::string param = args[i].toStdString();
        if (!isSwitchParameter(param)) {
            if (i == args.size() - 1) {
                if (loadFile(args[i])) decode();
                continue;
            }
            return usage();
        }
        const std::string sw = upperCase(param);
        if (sw == "/P") {
            if (i + 1 >= args.size()) return usage();
            const auto p = protocolFromName(args[++i].toStdString());
            if (!p) return usage();
            // The matching menu item is checked and then applied through the menu path, so the
            // menu and the session agree; the choice is saved at once.
            for (QAction* a : protocolGroup_->actions()) a->setChecked(a->data().toInt() == *p);
            selectProtocolFromMenu();
            UpdateINI();
        } else if (sw == "/M") {
            if (i + 1 >= args.size()) return usage();
            std::vector<std::string> pieces;
            // The argument is split into input lines at each 0x11 character.
            splitByCharSet(args[++i].toStdString(), [](char c) { return c == '\x11'; }, pieces, false);
            // Called for its side effect: pending editor text is stored into session_.unparsed
            // before the new lines are appended after it.
            unparsedLines();
            for (auto& piece : pieces) session_.unparsed.lines.push_back(std::move(piece));
            unparsedChanged();
            decode();
        } else if (sw == "/F") {
            if (i + 1 >= args.size()) return usage();
            if (loadFile(args[++i])) decode();
        } else if (sw == "/MAX" || sw == "/MAXIMIZED") {
            setWindowState(windowState() | Qt::WindowMaximized);
        } else if (sw == "/NORM" || sw == "/NORMAL") {
            setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        } else {
            return usage();
        }
    }
}

// ---- protocol

void TMainForm::selectProtocol(supported_protocols p) {
    // While busy the menu checks are reset to the current protocol, so the menu never shows a
    // protocol that was not applied.
    if (busy_) {
        // not while a run reads the tables of the current protocol
        for (QAction* a : protocolGroup_->actions()) a->setChecked(a->data().toInt() == session_.selectedProtocol);
        QApplication::beep();
        return;
    }
    // The session is switched first; shell_ keeps the choice for the settings file.
    pex::selectProtocol(session_, p);
    shell_.selectedProtocol = p;
    for (QAction* a : protocolGroup_->actions())
        if (a->data().toInt() == p) a->setChecked(true);
    // Enables the option submenus that belong to the chosen protocol.
    switch (p) {
        case protocolDNP: menuDNPformat_->menuAction()->setEnabled(true); break;
        case protocolMODBUS: menuModbusFlavors_->setEnabled(true); break;
        case protocolSERIES5:
            menuS5Security_->menuAction()->setEnabled(true);
            menuS5Addressing_->menuAction()->setEnabled(true);
            break;
        case protocolVANCOMM: menuVancomm_->menuAction()->setEnabled(true); break;
        default: break;
    }
    setCaption();
}

void TMainForm::selectProtocolFromMenu() {
    // The first checked item in selectionOrder wins; with no item checked only the caption is
    // refreshed.
    for (supported_protocols p : selectionOrder) {
        for (QAction* a : protocolGroup_->actions()) {
            if (a->data().toInt() == p && a->isChecked()) return selectProtocol(p);
        }
    }
    setCaption();
}

void TMainForm::setCaption() {
    // The caption is the protocol prefix followed by the loaded file name.
    setWindowTitle(qs(captionPrefix(session_.selectedProtocol, session_.options)) + LoadedFile);
}

// ---- loading and decoding

void TMainForm::unparsedChanged() {
    // The editor's text is about to be replaced, so pending edits are dropped; the view is
    // refilled now only if its tab is visible, otherwise when the tab is shown.
    unparsedStale_ = true;
    editorDirty_ = false;
    if (Book->currentIndex() == 0) syncUnparsedView();
}

void TMainForm::syncUnparsedView() {
    if (!unparsedStale_) return;
    unparsedStale_ = false;
    const UnparsedPage& page = session_.unparsed;
    // One byte per line is added for the newlines, e.g. three lines of 10 bytes give 33; above
    // editableUnparsedBytes (32 MiB) the read-only view is used.
    const size_t bytes = page.textBytes() + static_cast<size_t>(page.lineCount());
    // Suppresses the dirty flag while the editor is filled by code.
    fillingEditor_ = true;
    if (bytes > editableUnparsedBytes) {
        unparsedEdit_->clear();
        unparsedBig_->setSource(unparsedSource_.get(), nullptr);
        OriginalPage->setCurrentWidget(unparsedBig_);
    } else {
        std::string text;
        text.reserve(bytes);
        for (int32_t i = 0; i < page.lineCount(); ++i) {
            // Lines are joined with a newline between them, with none after the last.
            if (i) text.push_back('\n');
            text += page.line(i);
        }
        unparsedBig_->setSource(nullptr, nullptr);
        unparsedEdit_->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        OriginalPage->setCurrentWidget(unparsedEdit_);
    }
    fillingEditor_ = false;
    editorDirty_ = false;
}

std::vector<std::string> TMainForm::unparsedLines() {
    // Only text typed into a visible editor replaces the stored lines; the stored lines are then
    // returned as a copy.
    if (editorDirty_ && OriginalPage->currentWidget() == unparsedEdit_) {
        session_.unparsed.clear();
        session_.unparsed.lines = splitTextLines(unparsedEdit_->toPlainText().toStdString());
        editorDirty_ = false;
    }
    return session_.unparsed.lines;
}

bool TMainForm::loadFile(const QString& fileName) {
    if (busy_) return false;
    busy_ = true;
    // Showing the Parsed tab first means unparsedChanged below defers the refill of the Un-Parsed
    // view.
    Book->setCurrentWidget(ParsedPage);
    LoadedFile = fileName;
    // The large view is detached before the session's page is replaced by the load.
    unparsedBig_->setSource(nullptr, nullptr);
    const bool ok = pex::loadFile(session_, fileName.toStdString());
    hideWorking();
    unparsedChanged();
    // On failure the caption shows a placeholder instead of the file name.
    if (!ok) LoadedFile = " --  ";
    setCaption();
    busy_ = false;
    return ok;
}

void TMainForm::decode() {
    if (busy_) return;
    busy_ = true;
    setCaption();
    statusLabel_->setText(" ---");
    // For text input, edits in the visible editor become the decode input; PCAP and TRAP input is
    // left as loaded.
    if (session_.LoadedFileType != filetypePCAP && session_.LoadedFileType != filetypeTRAP &&
        editorDirty_ && OriginalPage->currentWidget() == unparsedEdit_) {
        session_.unparsed.clear();
        session_.unparsed.lines = splitTextLines(unparsedEdit_->toPlainText().toStdString());
        editorDirty_ = false;
    }
    // No painting from the model while the run rebuilds it.
    ParsedPage->setSource(nullptr, nullptr);
    unparsedBig_->setSource(nullptr, nullptr);
    // Resetting the remembered position makes the inspector react to the first caret move after
    // the run.
    SelMoveEventRow = SelMoveEventCol = -1;
    bool ok = false;
    try {
        ok = pex::decode(session_);
    } catch (const std::exception& e) {
        showMessage("Decode", QString("Decoding stopped: ") + e.what());
        // The exception has been reported, so ok is set to keep the "not available" message from
        // following it.
        ok = true;
    }
    ParsedPage->setSource(parsedSource_.get(), &session_.parsed);
    // The search controller is told the parsed page was rebuilt.
    search_->pageRebuilt();
    // For captures the run rebuilds the Un-Parsed page, so it is marked stale; otherwise the large
    // view is attached again if it was the one showing.
    if (session_.LoadedFileType == filetypePCAP || session_.LoadedFileType == filetypeTRAP) unparsedChanged();
    else if (OriginalPage->currentWidget() == unparsedBig_) unparsedBig_->setSource(unparsedSource_.get(), nullptr);
    Book->setCurrentWidget(ParsedPage);
    ParsedPage->setFocus();
    ParsedPage->setCaretColumn(0, 0);
    ParsedPage->viewport()->repaint();
    hideWorking();
    // busy_ is cleared before the final message, so a false result from pex::decode is reported as
    // a decoder missing from the build.
    busy_ = false;
    if (!ok)
        showMessage("Decode", QString("The ") + protocolMenuCaption(session_.selectedProtocol) +
                                  " decoder is not available in this build");
}

// ---- saving and copying

QString TMainForm::saveAnalysis(const QString& name, int filterIndex) {
    // Returns the full name written, or an empty string after reporting a write error.
    const std::string full = analysisFileName(name.toStdString(), filterIndex);
    PageFont font;
    font.name = ParsedPage->pageFont().family().toStdString();
    // The point size is kept at least 1.
    font.pointSize = std::max(1, QFontInfo(ParsedPage->pageFont()).pointSize());
    const SaveResult saved = writeAnalysis(full, filterIndex, session_.parsed, session_.options.colors, font);
    if (!saved) {
        showMessage("File write error", qs("Unable to write file " + full + ": " + saved.reason));
        return {};
    }
    return qs(full);
}

void TMainForm::copyPlainText() {
    std::string text;
    // On the Un-Parsed tab the view is brought up to date first; the editor copies its selection
    // or, with none, all its text.
    if (Book->currentIndex() == 0) {
        syncUnparsedView();
        if (OriginalPage->currentWidget() == unparsedEdit_) {
            QString t = unparsedEdit_->textCursor().selectedText();
            if (t.isEmpty()) t = unparsedEdit_->toPlainText();
            // QTextCursor::selectedText marks line breaks with U+2029, which is turned back into
            // newlines.
            t.replace(QChar::ParagraphSeparator, '\n');
            QApplication::clipboard()->setText(t);
            return;
        }
        text = unparsedBig_->hasSelection() ? unparsedBig_->selectedPlainText() : "";
        // With no selection in the large view every line is copied, each followed by a newline.
        if (text.empty())
            for (int32_t i = 0; i < session_.unparsed.lineCount(); ++i) (text += session_.unparsed.line(i)) += "\n";
    } else {
        // On the other tabs the Parsed selection, or with none the whole parsed page, is copied as
        // plain text.
        text = ParsedPage->hasSelection() ? ParsedPage->selectedPlainText() : writePlainText(session_.parsed);
    }
    QApplication::clipboard()->setText(qs(text));
}

namespace {
OutputPage selectionOrAll(ParsedView* view, const OutputPage& page, bool& whole) {
    whole = !view->hasSelection();
    if (whole) return slicePage(page, {0, 0, page.lineCount() - 1, maxInt32});
    const TextPos a = view->selectionStart(), b = view->selectionEnd();
    return slicePage(page, {a.line, a.offset, b.line, b.offset});
}
}  // namespace

void TMainForm::copyRtf() {
    bool whole = false;
    const OutputPage page = selectionOrAll(ParsedPage, session_.parsed, whole);
    PageFont font;
    font.name = ParsedPage->pageFont().family().toStdString();
    const std::string rtf = writeRtf(page, session_.options.colors, font);
    auto* mime = new QMimeData;
    // The RTF is offered under two MIME types, with a plain text copy of the same slice.
    mime->setData("text/rtf", QByteArray::fromStdString(rtf));
    mime->setData("application/rtf", QByteArray::fromStdString(rtf));
    mime->setText(qs(writePlainText(page)));
    QApplication::clipboard()->setMimeData(mime);
    if (whole) ParsedPage->clearSelection();
}

void TMainForm::copyHtml() {
    bool whole = false;
    const OutputPage page = selectionOrAll(ParsedPage, session_.parsed, whole);
    PageFont font;
    font.name = ParsedPage->pageFont().family().toStdString();
    auto* mime = new QMimeData;
    // HTML and a plain text copy of the same slice go on the clipboard together.
    mime->setHtml(qs(writeHtml(page, session_.options.colors, font)));
    mime->setText(qs(writePlainText(page)));
    QApplication::clipboard()->setMimeData(mime);
    if (whole) ParsedPage->clearSelection();
}

void TMainForm::selectAllPages() {
    // Brought up to date first, so the editor selects the current text.
    syncUnparsedView();
    unparsedEdit_->selectAll();
    unparsedBig_->selectAll();
    ParsedPage->selectAll();
}

// ---- fonts and colours

void TMainForm::applyFontSettings() {
    QFont f;
    const QString family = qs(shell_.fontName);
    // The saved family is used only if installed (case-insensitively); its size is the saved
    // height's absolute value in pixels, at least 6, e.g. -13 gives 13 px and 4 gives 6 px.
    // Otherwise the system fixed font is used.
    if (!family.isEmpty() && QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
        f = QFont(family);
        f.setPixelSize(std::max(6, std::abs(shell_.fontHeight)));
    } else {
        f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    // The saved style is read by word search, e.g. "[Bold,Italic]" sets bold and italic.
    if (auto style = ini_.get("Main", "ParsedPage.Font.Style")) {
        const QString s = qs(*style);
        f.setBold(s.contains("Bold"));
        f.setItalic(s.contains("Italic"));
        f.setUnderline(s.contains("Underline"));
        f.setStrikeOut(s.contains("StrikeOut"));
    }
    ParsedPage->setPageFont(f);
    unparsedEdit_->setFont(f);
    unparsedBig_->setPageFont(f);
}

void TMainForm::setPageFont(const QFont& font) {
    ParsedPage->setPageFont(font);
    unparsedEdit_->setFont(font);
    unparsedBig_->setPageFont(font);
    shell_.fontName = font.family().toStdString();
    // The height is stored as a negative pixel size, the form applyFontSettings reads back through
    // its absolute value.
    shell_.fontHeight = -QFontInfo(font).pixelSize();
}

void TMainForm::storeFontKeys() {
    const QFont f = ParsedPage->pageFont();
    const QFontInfo info(f);
    QStringList style;
    if (f.bold()) style << "Bold";
    if (f.italic()) style << "Italic";
    if (f.underline()) style << "Underline";
    if (f.strikeOut()) style << "StrikeOut";
    ini_.set("Main", "ParsedPage.Font.Charset", "1");
    ini_.set("Main", "ParsedPage.Font.Color", colorText(session_.options.colors.RemoteColor));
    ini_.set("Main", "ParsedPage.Font.Orientation", "0");
    ini_.set("Main", "ParsedPage.Font.Pitch", "Fixed");
    ini_.set("Main", "ParsedPage.Font.Size", std::to_string(info.pointSize()));
    // The style list is written in brackets, e.g. "[Bold,Italic]", the form applyFontSettings
    // reads.
    ini_.set("Main", "ParsedPage.Font.Style", "[" + style.join(",").toStdString() + "]");
}

void TMainForm::setAllColors() {
    const ColorSettings& c = session_.options.colors;
    ParsedPage->setColors(c);
    unparsedBig_->setColors(c);
    QPalette pal = unparsedEdit_->palette();
    // The editor's text colour follows RemoteColor, the same value stored as the font colour key.
    pal.setColor(QPalette::Text, QColor::fromRgb(c.RemoteColor));
    unparsedEdit_->setPalette(pal);
}

void TMainForm::UpdateINI() {
    shell_.selectedProtocol = session_.selectedProtocol;
    // acceptTerms stays false until the about box exists.
    shell_.acceptTerms = aboutBox_ && aboutBox_->termsAccepted();
    storeSettings(ini_, session_.options, shell_);
    storeFontKeys();
    // Options and shell fields are stored first, then the font keys, and the whole file is written
    // last.
    writeSettingsWithRetries(ini_, settingsPath_);
}

// ---- dialogs

void TMainForm::showStatistics() {
    // The statistics of the last run are filled in before the dialog opens.
    statisticsForm_->fill(session_.parseStats, session_.LoadedFileType);
    runDialog(statisticsForm_);
}

void TMainForm::showColors() {
    colorsForm_->loadFrom(session_.options.colors);
    runDialog(colorsForm_);
    // The form's values are read back after it closes and applied to the pages before saving.
    session_.options.colors = colorsForm_->colors();
    setAllColors();
    UpdateINI();
}

void TMainForm::showCustomDelimiters() {
    delimitersForm_->loadFrom(session_.options.delimiters);
    runDialog(delimitersForm_);
    UpdateINI();
}

void TMainForm::showPcapConfig() {
    pcapForm_->loadFrom(session_.options.pcap);
    // The form is also given the currently selected protocol.
    pcapForm_->setProtocol(session_.selectedProtocol);
    runDialog(pcapForm_);
    session_.options.pcap = pcapForm_->settings();
    UpdateINI();
}

void TMainForm::showTrapConfig() {
    trapForm_->loadFrom(session_.options.trap);
    runDialog(trapForm_);
    session_.options.trap = trapForm_->settings();
    UpdateINI();
}

void TMainForm::showModbusFlavors() {
    // Not opened while a run is active; the flavor map is set before the settings, and the caption
    // is refreshed since it depends on them.
    if (busy()) return;
    flavorsForm_->setMap(session_.options.modbusMap);
    flavorsForm_->loadFrom(session_.options.modbus);
    runDialog(flavorsForm_);
    session_.options.modbus = flavorsForm_->settings();
    setCaption();
    UpdateINI();
}

void TMainForm::showAbout() {
    runDialog(aboutBox_);
    UpdateINI();
}

// ---- search commands

void TMainForm::forwardToNextMatch() { search_->forwardToNextMatch(); }
void TMainForm::backwardToPreviousMatch() { search_->backwardToPreviousMatch(); }
bool TMainForm::do_text_search(const QString& text, bool goForward) { return search_->do_text_search(text, goForward); }

// ---- byte inspector

void TMainForm::ParsedPageSelMove(int32_t line, int32_t charColumn) {
    // Only captures have bytes to inspect; a caret that has not moved since the last call is
    // ignored.
    if (session_.LoadedFileType != filetypePCAP && session_.LoadedFileType != filetypeTRAP) return;
    if (line == SelMoveEventRow && charColumn == SelMoveEventCol) return;
    SelMoveEventRow = line;
    SelMoveEventCol = charColumn;
    const InspectorResult r = inspectByte(session_, line, charColumn);
    statusLabel_->setText(qs(r.status));
    // Away from a byte the highlights are cleared.
    if (!r.onByte) {
        ParsedPage->setHighlights({});
        return;
    }
    const std::string_view t = session_.parsed.line(line);
    std::vector<Highlight> h;
    const int32_t first = ParsedView::offsetOfCharIndex(t, r.cellFirst);
    // Character indexes become byte offsets in the line; the end is the start of the next
    // character minus one, so a cell at index 10 of length 2 in ASCII text covers offsets 10 to
    // 11.
    const int32_t last = ParsedView::offsetOfCharIndex(t, r.cellFirst + r.cellLength) - 1;
    if (first <= last) h.push_back({line, first, last});
    // A negative dumpChar means no dump character to highlight.
    if (r.dumpChar >= 0) {
        const int32_t a = ParsedView::offsetOfCharIndex(t, r.dumpChar);
        const int32_t b = ParsedView::offsetOfCharIndex(t, r.dumpChar + 1) - 1;
        if (a <= b) h.push_back({line, a, b});
    }
    ParsedPage->setHighlights(std::move(h));
}

void TMainForm::closeEvent(QCloseEvent* e) {
    // Settings are saved on every close of the window.
    UpdateINI();
    QMainWindow::closeEvent(e);
}

}  // namespace pex::app
