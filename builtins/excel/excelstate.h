// The spreadsheet state of one run: the automation server, the application object, its workbook collection
// and the three workbook slots. When the run ends the slots are closed without saving and the server ends.
#pragma once

#include "builtins/excel/automationobject.h"

#include <array>
#include <functional>
#include <memory>

class ExcelState : public RunExtension {
public:
    // Where the server comes from; the built-in one unless a caller (a test, a benchmark) lends another.
    std::function<std::shared_ptr<AutomationServer>()> makeServer = [] { return CreateAutomationServer(); };

    AutomationObject application; // null until excelcall succeeds
    AutomationObject workbooks;   // refreshed by every excelcall
    std::array<AutomationObject, 3> workbookSlots;

    // The run's server, made on first use with its waits bound to the run; nullptr if there is none.
    AutomationServer* server(RunContext& context);
    // A link fault since the last look: reported as the form's line error (unless the run was stopped
    // meanwhile) and the application dropped. True when there was one.
    bool reportFault(RunContext& context, const QString& term);

    void endRun(RunContext& context) override;

private:
    std::shared_ptr<AutomationServer> server_;
};

// Runs an evaluator form other than excelcall: without an application its value is "0" with the line error
// " excel调用失败,excelcall未执行"; after the form a link fault becomes its line error.
QString WithApplication(RunContext& context, const QString& term, const std::function<QString(ExcelState&)>& form);

// The slot a workbook form names: 0, 1 or 2 for "wb1…", "wb2…", "wb3…".
int SlotOf(const QString& term);

// The messages of the spreadsheet forms.
extern const char* const kExcelCallFailedText;    // " excel调用失败"
extern const char* const kNoApplicationText;      // " excel调用失败,excelcall未执行"
extern const char* const kOfficeExitedText;       // the office ended while a form used it
extern const char* const kOfficeNotAnsweringText; // a call outlasted its time limit
