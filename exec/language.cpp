#include "language.h"

#include "builtins/desktop/filecommands.h"
#include "builtins/desktop/keyboard.h"
#include "builtins/desktop/mouse.h"
#include "builtins/desktop/systemcommands.h"
#include "builtins/desktop/typetext.h"
#include "builtins/desktop/windowcommands.h"
#include "builtins/excel/spreadsheetforms.h"
#include "builtins/screen/capture.h"
#include "builtins/screen/picturesearch.h"
#include "builtins/screen/recognition.h"
#include "builtins/text/cipher.h"
#include "builtins/text/csvfiles.h"
#include "builtins/text/dates.h"
#include "builtins/text/dialogs.h"
#include "builtins/text/filequeries.h"
#include "builtins/text/http.h"
#include "builtins/text/specialvariables.h"
#include "builtins/text/stringfunctions.h"
#include "exec/controlflow.h"
#include "exec/variables.h"

namespace {

// Statement forms in the order they are tried: the first that matches runs. Anything else is unrecognised.
std::vector<const StatementForm*> statementOrder() {
    return {
        &kVarDeclaration,       // var name = ...
        &kStringDeclaration,    // string name = ...
        &kIntDeclaration,       // int name = ...
        &kDoubleDeclaration,    // double name = ...
        &kStrListDeclaration,   // strlist name = ...
        &kStrListAppend,        //
        &kStrListRemoveAt,      //
        &kStrListRemove,        //
        &kAssignment,           // name = ...
        &kIncrementDecrement,   // x++, ++x, x--, --x
        &kCsvStatement,         // a data-file call, result dropped
        &kSpreadsheetStatement, // a spreadsheet call, result dropped
        &kIfStatement,          //
        &kElseStatement,        //
        &kGotoStatement,        //
        &kMsleepStatement,      //
        &kTimingStatement,      //
        &kForStatement,         //
        &kLoopStatement,        //
        &kWhileStatement,       //
        &kBreakStatement,       //
        &kReturnStatement,      //
        &kBlockEndStatement,    // }
        &kPrintfStatement,      //
        &kClipboardStatement,   //
        &kMouseStatement,       //
        &kKeyboardStatement,    // keyboard, keyboarddown, keyboardup
        &kTypeTextStatement,    // typetext
        &kFileStatement,        // filecopy, filecut, filerename, filedelete, fileopen, fileread, filewrite
        &kFolderStatement,      // foldercopy, folderdelete, foldercreate, folderopen
        &kHttpOpenStatement,    //
        &kShutdownStatement,    //
        &kRefreshStatement,     //
        &kCmdStatement,         //
        &kEndProcessStatement,  //
        &kShowWindowStatement,  //
        &kRecogniseStatement,   // picture search, result dropped
        &kCaptureStatement,     // captrue
        &kGetBmpCharStatement,  //
        &kBlockStartStatement,  // {
    };
}

// Value functions in the order of the language's pattern table.
std::vector<const ValueFunctionForm*> functionOrder() {
    return {
        &kDateFunction,          &kIsFileFunction,
        &kIsFolderFunction,      &kCsvAddFunction,
        &kCsvSearchFunction,     &kCsvDeleteFunction,
        &kCsvResultFunction,     &kRecogniseFunction,
        &kRecogniseCharFunction, &kRecogniseChangeFunction,
        &kFileReadFunction,      &kFileListFunction,
        &kStrReplaceFunction,    &kStrTrimFunction,
        &kStrMidFunction,        &kStrLenFunction,
        &kStrIndexOfFunction,    &kStrToLowerFunction,
        &kStrToUpperFunction,    &kMessageFunction,
        &kInputFunction,         &kEncodeFunction,
        &kDecodeFunction,        &kStrListAtFunction,
        &kStrListLenFunction,    &kGetFunction,
        &kPostFunction,          &kFromUtf8Function,
        &kExcelCallFunction,     &kExcelSetFunction,
        &kExcelQuitFunction,     &kWbFunction,
        &kWbShtsFunction,        &kWbShtFunction,
        &kWbShtGetFunction,      &kWbShtSetFunction,
        &kWbShtVarFunction,      &kWbRangeFunction,
        &kWbRangeSetFunction,    &kWbRangeGetFunction,
        &kWbCellFunction,        &kWbCellSetFunction,
        &kWbCellGetFunction,     &kWbRangeVarFunction,
        &kWbCellVarFunction,     &kWbPageFunction,
    };
}

// Special variables in the order the term chains test them.
std::vector<const SpecialVariable*> specialOrder() {
    return {&kStatementNumberVariable, &kInputVariable,  &kClipboardVariable, &kMouseVariable,
            &kMouseXVariable,          &kMouseYVariable, &kCsvResultVariable};
}

} // namespace

const Language& TheLanguage() {
    static const Language language(statementOrder(), functionOrder(), specialOrder());
    return language;
}
