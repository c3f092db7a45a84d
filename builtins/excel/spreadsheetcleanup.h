// End of run for spreadsheets: open workbooks are closed without saving and the application quits.
#pragma once

class RunContext;

void CloseSpreadsheetObjects(RunContext& context);
